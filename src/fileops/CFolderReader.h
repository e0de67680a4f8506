#ifndef CFOLDERREADER_H
#define CFOLDERREADER_H

#include <functional>
#include <string>
#include <sys/stat.h>

// The one folder reader of the program: the entries of one folder, one at a
// time, in the order the system gives them, without "." and "..". Reading
// a few entries per call lets the walks spread a large folder over many
// frames.
//
// A folder that cannot be opened, or not be read to its end, is reported:
// next() then returns false with the error kept, never a short folder taken
// for a whole one. The kind of an entry comes from the folder itself; where
// the file system does not tell it, the entry is looked up (lstat), never
// taken for a file.
class CFolderReader
{
public:
    // Links are not followed.
    enum T_KIND
    {
        T_KIND_DIR,
        T_KIND_LINK,
        T_KIND_OTHER
    };

    struct T_ENTRY
    {
        std::string name;
        T_KIND kind;
        // True when the entry had to be looked up for its kind and is no
        // link: info then holds its facts, the same as stat would give.
        bool known;
        struct stat info;
    };

    // Where the raw entries of a folder come from: the system, or in the
    // tests a source that changes what the system gives (unknown kinds,
    // errors).
    class CSource
    {
    public:
        virtual ~CSource();
        // The next raw entry: its name and its type as readdir gives it
        // (DT_DIR, DT_UNKNOWN...). False at the end, and at a read error
        // with error set to its number.
        virtual bool read(std::string& name, unsigned char& type, int& error) = 0;
    };
    // Opens the source of a folder, or gives NULL with error set. An empty
    // function gives the system's folders back.
    typedef std::function<CSource*(const std::string& folder, int& error)> T_OPENER;
    static void setOpener(const T_OPENER& opener);

    // Opens the folder; one that cannot be opened reads as failed at once.
    explicit CFolderReader(const std::string& folder);
    ~CFolderReader();

    // The next entry; false at the end of the folder or at an error.
    bool next(T_ENTRY& entry);
    // True once the folder could not be opened or not be read to its end;
    // the error's number.
    bool failed() const;
    int getError() const;
    // True once the folder has been read to its end, or has failed.
    bool isDone() const;
    const std::string& getFolder() const;

    // The facts of an entry of the folder (stat, or lstat when follow is
    // false), looked up relative to the open folder where it can be.
    bool lookUp(const std::string& name, struct stat& info, const bool follow) const;
    // Number of lookups made so far, for the kinds and through lookUp.
    unsigned long getNbLookUps() const;

private:
    CFolderReader(const CFolderReader&);
    CFolderReader& operator=(const CFolderReader&);

    void close();
    // The kind of a raw entry (and its facts), looked up when the type is
    // unknown; false when the entry has gone since it was read.
    bool kindOf(const std::string& name, const unsigned char type, T_ENTRY& entry) const;

    const std::string m_folder;
    // The open folder (a DIR) or the tests' source; NULL for neither.
    void* m_dir;
    CSource* m_source;
    int m_error;
    bool m_done;
    mutable unsigned long m_nbLookUps;
};

#endif
