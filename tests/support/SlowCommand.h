#ifndef SLOWCOMMAND_H
#define SLOWCOMMAND_H

#include <string>

// A stand-in for cp or mv, put first on PATH for the life of the object, so
// that the program's "\cp" and "\mv" find it. It works on real files and
// stops at points the test controls, without any timing: it tells the test
// where it is through one FIFO and waits for a line on another.
//
// T_MODE_CUT: copies the sources like "cp -r" into the destination, cuts the
// last file (in name order) of the last source to half its size (a copy cut while writing), says
// "ready" and waits; released, it does the whole real command.
// T_MODE_CHUNKS (cp of one file): writes the copy in nbChunks pieces,
// saying "ready" and waiting after each one.
class SlowCommand
{
public:
    enum T_MODE
    {
        T_MODE_CUT = 0,
        T_MODE_CHUNKS,
        // Says "ready" and waits before it runs the real command.
        T_MODE_WAIT
    };

    // dir: an empty folder of the test's for the script and its FIFOs.
    SlowCommand(const std::string& dir, const std::string& command, const T_MODE mode,
                const int nbChunks = 4);
    // Puts PATH back.
    ~SlowCommand();

    // Blocks until the stand-in says "ready"; false when it did not within
    // the timeout (it never started, or ended another way). A timeout of 0
    // only looks.
    bool waitReady(const int timeoutMs = 20000);
    // Lets the stand-in go on from its latest "ready".
    void go();

private:
    SlowCommand(const SlowCommand&);
    SlowCommand& operator=(const SlowCommand&);

    std::string m_ready;
    std::string m_go;
    std::string m_oldPath;
    int m_readyFd;
};

#endif
