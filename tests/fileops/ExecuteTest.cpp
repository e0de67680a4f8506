#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CResourceManager.h"
#include "ChildProcess.h"
#include "File_utils.h"
#include "SDL_utils.h"
#include "TestSupport.h"

using TestSupport::exists;
using TestSupport::makeDir;
using TestSupport::readFile;
using TestSupport::TempDir;
using TestSupport::writeFile;

namespace
{
// Exit status of a child in which executeFile came back.
const int kReturned = 111;
// Exit status of a child that could not start the probe program itself.
const int kCannotStart = 78;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != NULL ? std::string(resolved) : path;
}

void writeScript(const std::string& path, const std::string& body, mode_t mode = 0755)
{
    writeFile(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(0, chmod(path.c_str(), mode));
}

class Execute : public testing::Test
{
protected:
    // The program calls executeFile with its images and font loaded, and
    // executeFile frees them: load them before the child is forked.
    void SetUp() override { CResourceManager::instance(); }

    // Runs executeFile(path) in a child prepared as main prepares the
    // program; returns the child's exit status.
    int executeInChild(const std::string& path)
    {
        return ChildProcess::run(
            [&] {
                char noMouse[] = "SDL_NOMOUSE=1";
                putenv(noMouse);
                File_utils::executeFile(path, SDL_utils::hastalavista);
                return kReturned;
            },
            m_root / "stderr.txt");
    }

    std::string errors() const { return readFile(m_root / "stderr.txt"); }

    TempDir m_root;
};

TEST_F(Execute, RunsTheFileInItsOwnDirectoryWithTheProgramsEnvironment)
{
    const std::string dir = m_root / "my games";
    makeDir(dir);
    writeScript(dir + "/my game.dge",
                "printf '%s\\n' \"$(pwd)\" \"$SDL_NOMOUSE\" \"$#\" \"$0\" > result.txt\n");

    EXPECT_EQ(0, executeInChild(dir + "/my game.dge")) << errors();
    EXPECT_EQ(realPath(dir) + "\n1\n0\n./my game.dge\n", readFile(dir + "/result.txt"));
    EXPECT_EQ("", errors());
}

TEST_F(Execute, AFileWithoutExecutePermissionEndsWithTheShellsError)
{
    writeScript(m_root / "not runnable.sh", "touch ran\n", 0644);

    EXPECT_EQ(126, executeInChild(m_root / "not runnable.sh"));
    EXPECT_NE(std::string::npos, errors().find("./not runnable.sh")) << errors();
    EXPECT_EQ(std::string::npos, errors().find("Error executing file")) << errors();
    EXPECT_FALSE(exists(m_root / "ran"));
}

TEST_F(Execute, AFileThatCanRunHasNoProblem)
{
    // What the shell starts: a script with its interpreter, an executable
    // text without "#!" (the shell reads it itself), and a program for this
    // processor.
    writeScript(m_root / "script.sh", "true\n");
    writeFile(m_root / "plain", "true\n");
    ASSERT_EQ(0, chmod((m_root / "plain").c_str(), 0755));
    EXPECT_EQ("", File_utils::executeProblem(m_root / "script.sh"));
    EXPECT_EQ("", File_utils::executeProblem(m_root / "plain"));
    EXPECT_EQ("", File_utils::executeProblem("/proc/self/exe"));
    // Not a file at all.
    EXPECT_EQ("Not a regular file", File_utils::executeProblem(m_root.path()));
}

TEST_F(Execute, AFileDirectlyUnderTheRootRunsFromTheRoot)
{
    // The root is a folder of the test's own, made with chroot in the child;
    // the child starts elsewhere, where the file is not.
    writeScript(m_root / "at root.sh", "pwd > where.txt\n");
    makeDir(m_root / "elsewhere");
    const int status = ChildProcess::run(
        [&] {
            if (!ChildProcess::enterRoot(m_root.path()) || chdir("/elsewhere") != 0)
                return ChildProcess::kUnsupported;
            File_utils::executeFile("/at root.sh", SDL_utils::hastalavista);
            return kReturned;
        },
        m_root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no root of the test's own can be made here (mount namespace and chroot; "
                        "not under qemu-user)";

    EXPECT_EQ(0, status) << errors();
    EXPECT_EQ("/\n", readFile(m_root / "where.txt"));
    EXPECT_FALSE(exists(m_root / "elsewhere/where.txt"));
}

// The restart when "/bin/sh" cannot be started. The running program must be
// one that can be restarted without harm: the probe program (probe/), copied
// under a name with a space. /bin/sh is blocked in the child's own mount
// table. Returns the probe's exit status, with the marker it wrote (empty
// when it wrote none) and its standard error.
class ExecuteRestart : public Execute
{
protected:
    int runProbe(const bool removeSelf)
    {
        const std::string probeDir = m_root / "probe dir";
        makeDir(probeDir);
        m_probe = probeDir + "/exec probe";
        writeFile(m_probe, readFile(EXEC_PROBE_PATH));
        EXPECT_EQ(0, chmod(m_probe.c_str(), 0755));
        m_probeDir = realPath(probeDir);
        m_script = m_root / "script.sh";
        writeScript(m_script, "touch ran\n");

        return ChildProcess::run(
            [&] {
                if (!ChildProcess::blockFile("/bin/sh", m_root / "blocked sh"))
                    return ChildProcess::kUnsupported;
                setenv("EXEC_PROBE_MARKER", (m_root / "marker").c_str(), 1);
                if (removeSelf)
                    setenv("EXEC_PROBE_REMOVE_SELF", "1", 1);
                execl(m_probe.c_str(), m_probe.c_str(), m_script.c_str(), static_cast<char*>(NULL));
                return kCannotStart;
            },
            m_root / "stderr.txt");
    }

    std::string m_probe;
    std::string m_probeDir;
    std::string m_script;
};

TEST_F(ExecuteRestart, WhenTheShellCannotStartTheProgramStartsAfresh)
{
    const int status = runProbe(false);
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no mount namespace here to block /bin/sh in";
    if (status == kCannotStart)
        GTEST_SKIP() << "programs cannot be started directly here (qemu-user without binfmt_misc?)";

    EXPECT_EQ(0, status) << errors();
    // Started again in its own folder, by its unescaped name, without arguments.
    EXPECT_EQ(m_probeDir + "\n./exec probe\n", readFile(m_root / "marker"));
    EXPECT_NE(std::string::npos, errors().find("Error executing file " + m_script + "\n"))
        << errors();
    EXPECT_FALSE(exists(m_root / "ran"));
}

TEST_F(ExecuteRestart, WhenTheRestartFailsTooExecuteFileReturns)
{
    const int status = runProbe(true);
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no mount namespace here to block /bin/sh in";
    if (status == kCannotStart)
        GTEST_SKIP() << "programs cannot be started directly here (qemu-user without binfmt_misc?)";

    EXPECT_EQ(3, status) << "3: executeFile returned to the probe; " << errors();
    EXPECT_NE(std::string::npos, errors().find("Error executing file " + m_script + "\n"))
        << errors();
    EXPECT_FALSE(exists(m_root / "marker"));
}
} // namespace
