/* Runs a program as on an old kernel: every MIPS o32 system call numbered
 * above LAST (default 4320, fallocate, the last one of Linux 2.6.24) fails
 * with ENOSYS, as on a kernel that does not have it.
 *
 *   old_kernel [-n LAST] -- PROGRAM [ARGS...]
 *
 * The seccomp filter stays in force across execve and in every child, so
 * the shell the program starts and the commands it runs see the same old
 * kernel. Calls of the other ABIs (n32, n64) are not touched: an o32
 * program cannot make them. */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    unsigned long last = 4320;
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            last = strtoul(argv[++i], NULL, 0);
        else if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        } else
            break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: old_kernel [-n LAST] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_MIPSEL, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, (unsigned)last, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    /* prctl's seccomp (Linux 3.5) rather than the seccomp call (3.17): it is
     * numbered below any cut-off this is used with. */
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) {
        perror("old_kernel: seccomp");
        return 1;
    }
    execvp(argv[i], argv + i);
    fprintf(stderr, "old_kernel: cannot start %s: %s\n", argv[i], strerror(errno));
    return 127;
}
