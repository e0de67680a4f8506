// The program's copy and extraction on a FAT card, cut by a power loss, run
// inside User-mode Linux by tests/fileops/fat/power_cut.sh:
//   power_cut_probe run CARD SOURCES   writes an old save.dat (8 MiB) and an
//       old folder games (files of 1 MiB, and one of its own) on the card,
//       made durable, makes the sources in memory (a folder of 204 files,
//       17 MiB, a new save.dat, and a new games with new contents for the
//       same names and a file more), copies the three onto the card,
//       answering "Yes" to the overwrite questions (games merges into its
//       namesake), and says where it is on standard output ("powercut:
//       <point>") so that the machine can be killed there; it waits to be
//       killed once done.
//   power_cut_probe check CARD POINT   after the next start: every file under
//       a final name is whole, save.dat is the old or the new one and can be
//       read, every file of games is old or new (the old one of its own
//       stays), and after a cut at "done" everything is there.
//   power_cut_probe run CARD SOURCES extract   packs a folder pack (48 files,
//       4 MiB, and a folder deep) and a file top.bin into pack.tar.gz with
//       GNU tar, extracts it onto the card as "Extract here" does, and says
//       where it is as above; check CARD POINT extract: pack and top.bin
//       are each absent or whole, and after a cut at "done" both are there.
// Ends with "powercut check: ok" or lines starting with "FAILED:".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Archive_utils.h"
#include "COperation.h"
#include "CSystemFileSystem.h"

namespace
{
const int kNbFiles = 204;
// 204 files of 87,381 bytes: 17 MiB.
const std::size_t kFileSize = 17 * 1024 * 1024 / kNbFiles;
const std::size_t kSaveSize = 8 * 1024 * 1024;
// The folder merged into its namesake: files replaced, one only old, one
// only new.
const int kNbGames = 6;
const std::size_t kGameSize = 1024 * 1024;
const char kOldOnly[] = "mine.sav";
const char kNewOnly[] = "extra.bin";

std::string gameName(const int i)
{
    char name[16];
    snprintf(name, sizeof(name), "g%d.bin", i);
    return name;
}

// The bytes of a file, told apart by name and position.
std::string content(const std::string& name, const std::size_t size)
{
    unsigned int seed = 0;
    for (const char c : name)
        seed = seed * 31 + static_cast<unsigned char>(c);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i / 7 + seed + i * 13) & 0xff);
    return bytes;
}

std::string fileName(const int i)
{
    char name[16];
    snprintf(name, sizeof(name), "f%03d.bin", i);
    return name;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "w");
    if (file == NULL)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

// The whole file; false on any read error (a broken chain on FAT reads as
// an I/O error).
bool readFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return n == 0;
}

std::vector<std::string> names(const std::string& folder)
{
    std::vector<std::string> result;
    DIR* dir = opendir(folder.c_str());
    if (dir == NULL)
        return result;
    while (struct dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            result.push_back(name);
    }
    closedir(dir);
    return result;
}

bool isStage(const std::string& name)
{
    return name.compare(0, strlen(COperation::kStagePrefix), COperation::kStagePrefix) == 0;
}

bool isWriting(const std::string& card)
{
    for (const std::string& name : names(card))
    {
        if (isStage(name) && !names(card + "/" + name).empty())
            return true;
    }
    return false;
}

void say(const std::string& text)
{
    printf("powercut: %s\n", text.c_str());
    fflush(stdout);
}

int run(const std::string& card, const std::string& sources)
{
    if (!writeFile(card + "/save.dat", content("old", kSaveSize)))
        return 1;
    mkdir((card + "/games").c_str(), 0755);
    for (int i = 0; i < kNbGames; ++i)
    {
        if (!writeFile(card + "/games/" + gameName(i), content("old" + gameName(i), kGameSize)))
            return 1;
    }
    if (!writeFile(card + "/games/" + kOldOnly, content(kOldOnly, kGameSize)))
        return 1;
    sync();
    mkdir(sources.c_str(), 0755);
    mkdir((sources + "/album").c_str(), 0755);
    for (int i = 0; i < kNbFiles; ++i)
    {
        if (!writeFile(sources + "/album/" + fileName(i), content(fileName(i), kFileSize)))
            return 1;
    }
    if (!writeFile(sources + "/save.dat", content("new", kSaveSize)))
        return 1;
    mkdir((sources + "/games").c_str(), 0755);
    for (int i = 0; i < kNbGames; ++i)
    {
        if (!writeFile(sources + "/games/" + gameName(i), content("new" + gameName(i), kGameSize)))
            return 1;
    }
    if (!writeFile(sources + "/games/" + kNewOnly, content(kNewOnly, kGameSize)))
        return 1;
    say("prepared");

    COperation operation(COperation::T_KIND_COPY,
                         {sources + "/album", sources + "/save.dat", sources + "/games"}, card);
    const COperation::T_PROGRESS& progress = operation.getProgress();
    std::size_t item = 0;
    bool writing = false;
    int nbSyncs = 0;
    // The final names change: the folder appears, save.dat gets another
    // file.
    bool albumPlaced = false;
    bool savePlaced = false;
    bool gamesPlaced = false;
    struct stat oldSave;
    struct stat oldGame;
    if (stat((card + "/save.dat").c_str(), &oldSave) != 0 ||
        stat((card + "/games/" + gameName(0)).c_str(), &oldGame) != 0)
        return 1;
    COperation::T_PHASE phase = COperation::T_PHASE_RUNNING;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (operation.update() != COperation::T_STATE_DONE)
    {
        if (operation.getState() == COperation::T_STATE_QUESTION)
        {
            operation.answer(COperation::T_ANSWER_YES);
            continue;
        }
        if (progress.item != item)
        {
            item = progress.item;
            writing = false;
        }
        // The command has begun to write: its temporary folder holds
        // something.
        if (!writing && progress.phase == COperation::T_PHASE_RUNNING && isWriting(card))
        {
            writing = true;
            say("writing " + std::to_string(item));
        }
        if (progress.phase != phase)
        {
            phase = progress.phase;
            if (phase == COperation::T_PHASE_SYNCING)
                say("syncing " + std::to_string(++nbSyncs));
        }
        struct stat info;
        if (!albumPlaced && stat((card + "/album").c_str(), &info) == 0)
        {
            albumPlaced = true;
            say("placed 1");
        }
        if (!savePlaced && stat((card + "/save.dat").c_str(), &info) == 0 &&
            info.st_ino != oldSave.st_ino)
        {
            savePlaced = true;
            say("placed 2");
        }
        // The merge has begun to rename its files over the old ones.
        if (!gamesPlaced && stat((card + "/games/" + gameName(0)).c_str(), &info) == 0 &&
            info.st_ino != oldGame.st_ino)
        {
            gamesPlaced = true;
            say("placed 3");
        }
        if (!operation.waitForCommand(2))
            poll(NULL, 0, 2);
    }
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long totalMs =
        (end.tv_sec - start.tv_sec) * 1000LL + (end.tv_nsec - start.tv_nsec) / 1000000;
    printf("powercut: copied 17 MiB in 204 files, 8 MiB over a file and 7 MiB merged into a "
           "folder in %lld ms, of which "
           "writing to the card %lld ms; failed %zu\n",
           totalMs, operation.getSyncMs(), operation.getNbFailed());
    say("done");
    // The power goes now.
    for (;;)
        pause();
}

int check(const std::string& card, const std::string& point)
{
    bool ok = true;
    auto fail = [&ok](const std::string& what) {
        printf("FAILED: %s\n", what.c_str());
        ok = false;
    };
    std::string album = "absent";
    std::string save = "absent";
    std::string games = "absent";
    int leftovers = 0;
    for (const std::string& name : names(card))
    {
        const std::string path = card + "/" + name;
        if (isStage(name))
        {
            // What a cut copy leaves: an ordinary folder, to be deleted.
            ++leftovers;
            continue;
        }
        if (name == "album")
        {
            const std::vector<std::string> files = names(path);
            if (files.size() != static_cast<std::size_t>(kNbFiles))
                fail("album holds " + std::to_string(files.size()) + " files");
            for (const std::string& file : files)
            {
                std::string bytes;
                if (!readFile(path + "/" + file, bytes) || bytes != content(file, kFileSize))
                    fail("album/" + file + " is cut (" + std::to_string(bytes.size()) + " bytes)");
            }
            album = "whole";
            continue;
        }
        if (name == "games")
        {
            // Each file old or new, never cut; the old one of its own stays.
            int nbNew = 0;
            for (const std::string& file : names(path))
            {
                std::string bytes;
                const bool read = readFile(path + "/" + file, bytes);
                if (read && file == kOldOnly && bytes == content(kOldOnly, kGameSize))
                    continue;
                if (read && file == kNewOnly && bytes == content(kNewOnly, kGameSize))
                    ++nbNew;
                else if (read && bytes == content("new" + file, kGameSize))
                    ++nbNew;
                else if (!read || bytes != content("old" + file, kGameSize))
                    fail("games/" + file + " is neither old nor new (" +
                         std::to_string(bytes.size()) + " bytes)");
            }
            for (int i = 0; i < kNbGames; ++i)
            {
                struct stat info;
                if (stat((path + "/" + gameName(i)).c_str(), &info) != 0)
                    fail("games/" + gameName(i) + " is gone");
            }
            struct stat info;
            if (stat((path + "/" + kOldOnly).c_str(), &info) != 0)
                fail(std::string("games/") + kOldOnly + " is gone");
            games = nbNew == kNbGames + 1 ? "new" : nbNew == 0 ? "old" : "partly new";
            continue;
        }
        if (name == "save.dat")
        {
            std::string bytes;
            if (!readFile(path, bytes))
                fail("save.dat cannot be read: " + std::string(strerror(errno)));
            else if (bytes == content("old", kSaveSize))
                save = "old";
            else if (bytes == content("new", kSaveSize))
                save = "new";
            else
                fail("save.dat is neither old nor new (" + std::to_string(bytes.size()) +
                     " bytes)");
            continue;
        }
        fail("unexpected entry " + name);
    }
    if (save == "absent")
        fail("save.dat is gone");
    if (games == "absent")
        fail("games is gone");
    if (point == "done" && (album != "whole" || save != "new" || games != "new" || leftovers != 0))
        fail("a cut right after done must find everything done");
    printf("powercut check: cut at %s: album %s, save.dat %s, games %s, %d temporary folders "
           "left\n",
           point.c_str(), album.c_str(), save.c_str(), games.c_str(), leftovers);
    if (ok)
        printf("powercut check: ok\n");
    fflush(stdout);
    return ok ? 0 : 1;
}
const int kNbPacked = 48;
const char kDeep[] = "deep/inner.bin";
const std::size_t kTopSize = 1024 * 1024;

// The files of the archive's folder pack, as paths below it.
std::vector<std::string> packedFiles()
{
    std::vector<std::string> files(1, kDeep);
    for (int i = 0; i < kNbPacked; ++i)
        files.push_back(fileName(i));
    return files;
}

// The system's file system that says when the first entry of an extraction
// got its final name: the last steps may run within one update, too soon to
// be seen from outside.
class CPlacingFileSystem : public CSystemFileSystem
{
public:
    virtual int renameEntry(const std::string& from, const std::string& to)
    {
        const int result = CSystemFileSystem::renameEntry(from, to);
        if (result == 0 && !m_placed)
        {
            m_placed = true;
            say("placed 1");
        }
        return result;
    }

private:
    bool m_placed = false;
};

int runExtraction(const std::string& card, const std::string& sources)
{
    const std::string tree = sources + "/tree";
    mkdir(sources.c_str(), 0755);
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/pack").c_str(), 0755);
    mkdir((tree + "/pack/deep").c_str(), 0755);
    for (const std::string& file : packedFiles())
    {
        if (!writeFile(tree + "/pack/" + file, content(file, kFileSize)))
            return 1;
    }
    if (!writeFile(tree + "/top.bin", content("top.bin", kTopSize)))
        return 1;
    const std::string archive = sources + "/pack.tar.gz";
    if (system(("/usr/bin/tar -czf " + archive + " -C " + tree + " pack top.bin").c_str()) != 0)
        return 1;
    say("prepared");

    CPlacingFileSystem fileSystem;
    COperation operation(COperation::T_KIND_EXTRACT, {archive}, card, fileSystem);
    operation.setExtraction(CExtraction(Archive_utils::T_FORMAT_TAR_GZ, archive,
                                        std::set<std::string>(), std::set<std::string>()));
    const COperation::T_PROGRESS& progress = operation.getProgress();
    bool writing = false;
    bool syncing = false;
    while (operation.update() != COperation::T_STATE_DONE)
    {
        if (!writing && progress.phase == COperation::T_PHASE_RUNNING && isWriting(card))
        {
            writing = true;
            say("writing 1");
        }
        if (!syncing && progress.phase == COperation::T_PHASE_SYNCING)
        {
            syncing = true;
            say("syncing 1");
        }
        if (!operation.waitForCommand(2))
            poll(NULL, 0, 2);
    }
    printf("powercut: extracted 5 MiB in %d files; failed %zu\n", kNbPacked + 2,
           operation.getNbFailed());
    say("done");
    for (;;)
        pause();
}

int checkExtraction(const std::string& card, const std::string& point)
{
    bool ok = true;
    auto fail = [&ok](const std::string& what) {
        printf("FAILED: %s\n", what.c_str());
        ok = false;
    };
    std::string pack = "absent";
    std::string top = "absent";
    int leftovers = 0;
    for (const std::string& name : names(card))
    {
        const std::string path = card + "/" + name;
        std::string bytes;
        if (isStage(name))
            ++leftovers;
        else if (name == "pack")
        {
            // The folder gets its name whole, or not at all.
            if (names(path).size() != static_cast<std::size_t>(kNbPacked + 1))
                fail("pack holds " + std::to_string(names(path).size()) + " entries");
            for (const std::string& file : packedFiles())
            {
                if (!readFile(path + "/" + file, bytes) || bytes != content(file, kFileSize))
                    fail("pack/" + file + " is cut (" + std::to_string(bytes.size()) + " bytes)");
            }
            pack = "whole";
        }
        else if (name == "top.bin")
        {
            if (!readFile(path, bytes) || bytes != content("top.bin", kTopSize))
                fail("top.bin is cut (" + std::to_string(bytes.size()) + " bytes)");
            top = "whole";
        }
        else
            fail("unexpected entry " + name);
    }
    if (point == "done" && (pack != "whole" || top != "whole" || leftovers != 0))
        fail("a cut right after done must find everything done");
    printf("powercut check: cut at %s: pack %s, top.bin %s, %d temporary folders left\n",
           point.c_str(), pack.c_str(), top.c_str(), leftovers);
    if (ok)
        printf("powercut check: ok\n");
    fflush(stdout);
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const bool extraction = argc == 5 && std::string(argv[4]) == "extract";
    if ((argc == 4 || extraction) && std::string(argv[1]) == "run")
        return extraction ? runExtraction(argv[2], argv[3]) : run(argv[2], argv[3]);
    if ((argc == 4 || extraction) && std::string(argv[1]) == "check")
        return extraction ? checkExtraction(argv[2], argv[3]) : check(argv[2], argv[3]);
    fprintf(stderr, "usage: power_cut_probe run CARD SOURCES [extract] | check CARD POINT "
                    "[extract]\n");
    return 2;
}
