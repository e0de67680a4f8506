#include "Pipe_utils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The pipe system call itself: the C library's pipe may be made with pipe2
// (glibc's is). On MIPS o32 the kernel returns the two descriptors in v0
// and v1, and the error flag in a3.
int pipeCall(int fds[2])
{
#if defined(__mips__) && defined(_ABIO32) && _MIPS_SIM == _ABIO32
    register long v0 __asm__("$2") = SYS_pipe;
    register long v1 __asm__("$3");
    register long a3 __asm__("$7");
    __asm__ __volatile__("syscall"
                         : "+r"(v0), "=r"(v1), "=r"(a3)
                         :
                         : "$1", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                           "hi", "lo", "memory");
    if (a3 != 0)
    {
        errno = static_cast<int>(v0);
        return -1;
    }
    fds[0] = static_cast<int>(v0);
    fds[1] = static_cast<int>(v1);
    return 0;
#elif defined(SYS_pipe)
    return static_cast<int>(syscall(SYS_pipe, fds));
#else
    return pipe(fds);
#endif
}
} // namespace

int Pipe_utils::openCloseOnExec(int fds[2])
{
    if (pipe2(fds, O_CLOEXEC) == 0)
        return 0;
    if (errno != ENOSYS || pipeCall(fds) != 0)
        return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return 0;
}

void Pipe_utils::closeEnd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}
