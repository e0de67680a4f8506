// The sync job: one folder per file system, nearest existing folder for a
// path that is not there, and the child that writes them.
#include <gtest/gtest.h>

#include <cstring>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CSyncJob.h"
#include "TestSupport.h"

using TestSupport::makeDir;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace
{
TEST(SyncJob, WritesEachFileSystemOnceFromTheNearestFolderThatExists)
{
    TempDir dir;
    makeDir(dir / "a");
    writeFile(dir / "a/file", "x");
    // Same file system three times, a file, and a path whose folders do not
    // exist yet; /proc is another file system.
    const std::vector<std::string> folders = CSyncJob::fileSystemsOf(
        {dir / "a/not/there", dir / "a", dir / "a/file", "/proc/self", dir.path()});
    EXPECT_EQ(std::vector<std::string>({dir / "a", "/proc/self"}), folders);

    CSyncJob job;
    ASSERT_TRUE(job.start({dir / "a/file"}));
    EXPECT_TRUE(job.isRunning());
    while (!job.poll())
        poll(NULL, 0, 1);
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(job.succeeded()) << job.getError();
    EXPECT_GE(job.getDurationMs(), 0);
}

TEST(SyncJob, AFailureOrASignalInTheChildIsReportedWithTheFileSystem)
{
    TempDir dir;
    const struct
    {
        const char* what;
        CSyncJob::T_WRITER writer;
        std::string error;
    } cases[] = {
        {"an error", [](const std::vector<std::string>&) { return EIO; },
         dir.path() + ": " + strerror(EIO)},
        {"a signal",
         [](const std::vector<std::string>&) {
             kill(getpid(), SIGKILL);
             return 0;
         },
         dir.path() + ": ended by signal 9 (Killed)"},
        {"success", [](const std::vector<std::string>&) { return 0; }, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSyncJob job;
        ASSERT_TRUE(job.start({dir.path()}, c.writer));
        job.wait();
        EXPECT_EQ(c.error.empty(), job.succeeded());
        EXPECT_EQ(c.error, job.getError());
    }
}

// The window loop waits on a running sync: the wait ends with the child, and
// the job can then be reaped. A wait that missed the end would only return
// after its minute.
TEST(SyncJob, AWaitEndsWhenTheChildEnds)
{
    TempDir dir;
    int gate[2];
    ASSERT_EQ(0, pipe(gate));
    CSyncJob job;
    ASSERT_TRUE(job.start({dir.path()}, [&](const std::vector<std::string>&) {
        close(gate[1]);
        char byte;
        return read(gate[0], &byte, 1) == 1 ? 0 : EIO;
    }));
    close(gate[0]);
    EXPECT_TRUE(job.waitForActivity(0));
    EXPECT_FALSE(job.poll());

    ASSERT_EQ(1, write(gate[1], "x", 1));
    close(gate[1]);
    EXPECT_TRUE(job.waitForActivity(60000));
    EXPECT_TRUE(job.poll());
    EXPECT_TRUE(job.succeeded()) << job.getError();
    EXPECT_FALSE(job.waitForActivity(0));
}
} // namespace
