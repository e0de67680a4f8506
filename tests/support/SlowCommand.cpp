#include "SlowCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void replaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    for (std::string::size_type at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}

// The path as one word for the shell, in single quotes.
std::string quoted(std::string path)
{
    replaceAll(path, "'", "'\\''");
    return "'" + path + "'";
}

// The real command of that name on the PATH the test started with.
std::string realCommand(const std::string& name)
{
    std::string path = getenv("PATH") != NULL ? getenv("PATH") : "/usr/bin:/bin";
    std::string::size_type start = 0;
    while (start <= path.size())
    {
        std::string::size_type end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string candidate = path.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "/bin/" + name;
}

// Opens the go FIFO read-write first (so that a line written by the test is
// kept even before the script reads it), then finds the destination, the
// last argument.
const char kPrologue[] = "#!/bin/sh\n"
                         "exec 3<>@GO@\n"
                         "eval \"dest=\\\"\\${$#}\\\"\"\n";

const char kCut[] = "i=0\n"
                    "for a in \"$@\"; do\n"
                    "  i=$((i+1)); [ \"$i\" -lt \"$#\" ] || break\n"
                    "  case \"$a\" in -*) continue;; esac\n"
                    "  @CP@ -r \"$a\" \"$dest\" || exit 1\n"
                    "  last=$a\n"
                    "done\n"
                    "f=$(find \"$dest/$(basename \"$last\")\" -type f | sort | tail -n 1)\n"
                    "[ -n \"$f\" ] && truncate -s $(( $(stat -c %s \"$f\") / 2 )) \"$f\"\n"
                    "echo ready > @READY@\n"
                    "read line <&3\n"
                    "exec @REAL@ \"$@\"\n";

const char kChunks[] = "for a in \"$@\"; do case \"$a\" in -*) ;; *) src=$a; break;; esac; done\n"
                       "t=\"$dest/$(basename \"$src\")\"\n"
                       "size=$(stat -c %s \"$src\")\n"
                       "chunk=$(( (size + @N@ - 1) / @N@ ))\n"
                       ": > \"$t\"\n"
                       "k=0\n"
                       "while [ $k -lt @N@ ]; do\n"
                       "  dd if=\"$src\" of=\"$t\" bs=$chunk skip=$k seek=$k count=1 "
                       "conv=notrunc 2>/dev/null\n"
                       "  k=$((k+1))\n"
                       "  echo ready > @READY@\n"
                       "  read line <&3\n"
                       "done\n";

const char kWait[] = "echo ready > @READY@\n"
                     "read line <&3\n"
                     "exec @REAL@ \"$@\"\n";
} // namespace

SlowCommand::SlowCommand(const std::string& dir, const std::string& command, const T_MODE mode,
                         const int nbChunks)
    : m_ready(dir + "/ready"), m_go(dir + "/go"),
      m_oldPath(getenv("PATH") != NULL ? getenv("PATH") : "/usr/bin:/bin")
{
    mkfifo(m_ready.c_str(), 0600);
    mkfifo(m_go.c_str(), 0600);
    std::string script = std::string(kPrologue) + (mode == T_MODE_CUT      ? kCut
                                                   : mode == T_MODE_CHUNKS ? kChunks
                                                                           : kWait);
    replaceAll(script, "@GO@", quoted(m_go));
    replaceAll(script, "@READY@", quoted(m_ready));
    replaceAll(script, "@CP@", quoted(realCommand("cp")));
    replaceAll(script, "@REAL@", quoted(realCommand(command)));
    replaceAll(script, "@N@", std::to_string(nbChunks));
    mkdir((dir + "/bin").c_str(), 0755);
    const std::string file = dir + "/bin/" + command;
    FILE* out = fopen(file.c_str(), "w");
    if (out != NULL)
    {
        fputs(script.c_str(), out);
        fclose(out);
    }
    chmod(file.c_str(), 0755);
    setenv("PATH", (dir + "/bin:" + m_oldPath).c_str(), 1);
    // Held open for reading and writing: the script's "ready" never waits
    // for the test, and the test never sees the end of the stream.
    m_readyFd = open(m_ready.c_str(), O_RDWR | O_NONBLOCK);
}

SlowCommand::~SlowCommand()
{
    setenv("PATH", m_oldPath.c_str(), 1);
    if (m_readyFd >= 0)
        close(m_readyFd);
}

bool SlowCommand::waitReady(const int timeoutMs)
{
    struct pollfd ready;
    ready.fd = m_readyFd;
    ready.events = POLLIN;
    // One "ready" line at a time.
    char line[6];
    return m_readyFd >= 0 && poll(&ready, 1, timeoutMs) > 0 && (ready.revents & POLLIN) != 0 &&
           read(m_readyFd, line, sizeof(line)) == static_cast<ssize_t>(sizeof(line));
}

void SlowCommand::go()
{
    // The script holds the FIFO open, so the line waits there for it.
    const int fd = open(m_go.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, "go\n", 3);
    static_cast<void>(written);
    close(fd);
}
