/*
 * Tests the folder reader on a real temporary folder that holds a folder, two files, a pipe and
 * two symbolic links, one of them dangling. readAll drains the reader through next and keys each
 * kind by name, so every test compares whole maps against m_all. A FaultyFolders object, alive for
 * one loop pass or one test body, makes kinds unknown, refuses the open or fails the read after
 * some entries. The tests then check that isDone, failed and getError tell a full read from a cut
 * one, and that entries gone in the middle of a read are passed over without a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CFolderReader.h"
#include "FaultyFolders.h"
#include "TestSupport.h"

using namespace TestSupport;

namespace
{
typedef std::map<std::string, CFolderReader::T_KIND> T_KINDS;

// Everything the reader gives, until it stops.
T_KINDS readAll(CFolderReader& reader)
{
    T_KINDS kinds;
    CFolderReader::T_ENTRY entry;
    // next fills entry and returns false at the end, whether the end came from reading everything
    // or from an error; the caller tells these apart only through failed and getError.
    while (reader.next(entry))
        kinds[entry.name] = entry.kind;
    return kinds;
}

// A folder with an entry of every kind.
class FolderReader : public testing::Test
{
protected:
    FolderReader()
    {
        makeDir(m_dir / "sub");
        writeFile(m_dir / "file", "x");
        writeFile(m_dir / "other", "y");
        EXPECT_EQ(0, mkfifo((m_dir / "pipe").c_str(), 0644));
        // The links are relative to the folder. 'to sub' leads to a real folder yet is expected as
        // T_KIND_LINK, so the reader must report the link itself and not follow it.
        EXPECT_EQ(0, symlink("sub", (m_dir / "to sub").c_str()));
        EXPECT_EQ(0, symlink("nowhere", (m_dir / "dangling").c_str()));
    }

    TempDir m_dir;
    // Files and the pipe share T_KIND_OTHER; only folders and links get a kind of their own.
    const T_KINDS m_all = {
        {"sub", CFolderReader::T_KIND_DIR},     {"file", CFolderReader::T_KIND_OTHER},
        {"other", CFolderReader::T_KIND_OTHER}, {"pipe", CFolderReader::T_KIND_OTHER},
        {"to sub", CFolderReader::T_KIND_LINK}, {"dangling", CFolderReader::T_KIND_LINK}};
};

TEST_F(FolderReader, GivesEveryEntryWithItsKindAndTellsTheEndFromAnError)
{
    // Kinds as the file system tells them, and as looked up where it does
    // not tell them: never a folder taken for a file.
    for (const bool unknown : {false, true})
    {
        SCOPED_TRACE(unknown ? "kinds unknown" : "kinds told");
        FaultyFolders folders;
        // With kinds hidden, the reader has to look each entry up itself, and the same map is
        // expected, so that look-up must not follow links either.
        if (unknown)
            folders.unknownKinds();
        CFolderReader reader(m_dir.path());
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(m_all, readAll(reader));
        EXPECT_TRUE(reader.isDone());
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(0, reader.getError());
    }
}

TEST_F(FolderReader, AFolderNotReadToItsEndFails)
{
    const struct
    {
        const char* what;
        int openError;
        // The three counts are 0, 3 and 6 of the folder's 6 entries, so the last case fails only
        // after every entry has been given.
        std::size_t readBefore; // entries read before the read error, if any
        int readError;
        std::size_t entries;
        int error;
    } cases[] = {
        {"missing", 0, 0, 0, 0, ENOENT},
        {"cannot be opened", EACCES, 0, 0, 0, EACCES},
        {"read error at once", 0, 0, EIO, 0, EIO},
        {"read error half way", 0, 3, EIO, 3, EIO},
        {"read error after the last entry", 0, 6, EIO, 6, EIO},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FaultyFolders folders;
        std::string folder = m_dir.path();
        // Only the ENOENT case points at a folder that does not exist; every other case uses the
        // real folder with a fault set on it.
        if (c.error == ENOENT)
            folder = m_dir / "missing";
        if (c.openError != 0)
            folders.refuseOpen(folder, c.openError);
        if (c.readError != 0)
            folders.failReading(folder, c.readBefore, c.readError);
        CFolderReader reader(folder);
        const T_KINDS read = readAll(reader);
        EXPECT_EQ(c.entries, read.size());
        // Each entry read before the fault must still carry its right kind.
        for (const auto& entry : read)
            EXPECT_EQ(m_all.at(entry.first), entry.second) << entry.first;
        EXPECT_TRUE(reader.isDone());
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(c.error, reader.getError());
        // It stays at its end.
        CFolderReader::T_ENTRY entry;
        // Once it has failed, next keeps returning false and does not try again.
        EXPECT_FALSE(reader.next(entry));
    }
}

TEST_F(FolderReader, AnEntryGoneBeforeItsKindIsLookedUpIsPassedOver)
{
    FaultyFolders folders;
    folders.unknownKinds();
    CFolderReader reader(m_dir.path());
    // Both entries are removed after the reader is opened, so the names may still come back from
    // the system while their look-up finds nothing.
    ASSERT_EQ(0, unlink((m_dir / "file").c_str()));
    ASSERT_EQ(0, rmdir((m_dir / "sub").c_str()));
    // The system may still give their names; their look-up fails.
    T_KINDS expected = m_all;
    expected.erase("file");
    expected.erase("sub");
    EXPECT_EQ(expected, readAll(reader));
    // A vanished entry counts neither as an entry nor as a failed read.
    EXPECT_FALSE(reader.failed());
}
} // namespace
