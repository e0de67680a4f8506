// The command job's pipes on kernels with and without pipe2 (Linux 2.6.27):
// in a child whose pipe2 calls a seccomp filter refuses with ENOSYS, as an
// older kernel does, the command still runs, its output is read, and the
// command holds no end of the job's pipes beyond its standard output and
// error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "CCommandJob.h"
#include "ChildProcess.h"
#include "File_utils.h"
#include "TestSupport.h"

using TestSupport::readFile;
using TestSupport::TempDir;

namespace
{
#if defined(__x86_64__)
const unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__mips__) && defined(__MIPSEL__)
const unsigned kArch = AUDIT_ARCH_MIPSEL;
#else
const unsigned kArch = 0;
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtime makes pipes of its own with pipe2 (it checks that
// memory can be read before it reports): under the filter the runtime fails,
// not the job.
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

// Makes pipe2 fail with ENOSYS in this process and its children.
bool refusePipe2()
{
    if (kArch == 0)
        return false;
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pipe2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof(filter) / sizeof(filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
        return false;
    // The filter must be in force: a pipe made with pipe2 now fails.
    int fds[2];
    return syscall(__NR_pipe2, fds, 0) != 0 && errno == ENOSYS;
}

// Of the descriptors in a listing of /proc/self/fd (ls -l), those that lead
// to the same pipes as the standard output and error: the job's pipes.
int jobPipesHeld(const std::string& listing)
{
    std::map<std::string, std::string> targets;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::string::size_type arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const std::string::size_type name = line.rfind(' ', arrow - 1);
        targets[line.substr(name + 1, arrow - name - 1)] = line.substr(arrow + 4);
    }
    int held = 0;
    for (const auto& target : targets)
        held += target.second == targets["1"] || target.second == targets["2"];
    return held;
}

struct T_KERNEL
{
    const char* name;
    bool withoutPipe2;
};

class CommandJobPipes : public testing::TestWithParam<T_KERNEL>
{
};

TEST_P(CommandJobPipes, TheCommandRunsAndHoldsNoOtherEndOfThePipes)
{
    if (GetParam().withoutPipe2 && kSanitized)
        GTEST_SKIP() << "the sanitizers' runtime needs pipe2 itself";
    TempDir root;
    const int status = ChildProcess::run(
        [&] {
            if (GetParam().withoutPipe2 && !refusePipe2())
                return ChildProcess::kUnsupported;
            CCommandJob job;
            // The command makes no pipe of its own: the shell's pipes are
            // the C library's, which may not work on such a kernel.
            if (!job.start("ls -l /proc/self/fd/; echo oops >&2", true))
                return 1;
            job.wait();
            if (!job.succeeded() || job.getErrorText() != "oops\n")
                return 2;
            return jobPipesHeld(job.getOutput()) == 2 ? 0 : 3;
        },
        root / "stderr.txt");
    if (status == ChildProcess::kUnsupported)
        GTEST_SKIP() << "no seccomp filter here (qemu-user runs none)";
    EXPECT_EQ(0, status) << "1: not started, 2: wrong output, 3: a pipe end leaked; stderr: "
                         << readFile(root / "stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(Kernels, CommandJobPipes,
                         testing::Values(T_KERNEL{"WithPipe2", false},
                                         T_KERNEL{"BeforePipe2", true}),
                         [](const testing::TestParamInfo<T_KERNEL>& info) {
                             return std::string(info.param.name);
                         });

// A shell may close its pipes before it ends: the job is still waited on
// (the window loop would otherwise sleep to its next frame), and a wait
// sees the end. A wait that missed it would only return after its minute.
TEST(CommandJob, AShellThatOutlivesItsPipesIsWaitedFor)
{
    TempDir dir;
    const std::string gate = dir / "gate";
    ASSERT_EQ(0, mkfifo(gate.c_str(), 0600));
    CCommandJob job;
    ASSERT_TRUE(job.start("exec 2>&-; read line < " + File_utils::shellEscape(gate)));
    // The standard error ends first; poll reads its end and closes the pipe.
    EXPECT_TRUE(job.waitForActivity(60000));
    EXPECT_FALSE(job.poll());
    EXPECT_TRUE(job.waitForActivity(0));

    const int fd = open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(2, write(fd, "x\n", 2));
    close(fd);
    EXPECT_TRUE(job.waitForActivity(60000));
    EXPECT_TRUE(job.poll());
    EXPECT_TRUE(job.succeeded());
    EXPECT_FALSE(job.waitForActivity(0));
}
} // namespace
