/*
 * Starts User-mode Linux so that it keeps its processes' floating-point
 * registers in the plain FXSAVE form instead of the host's XSAVE form.
 *
 *   without_xstate PROGRAM [ARGS...]
 *
 * User-mode Linux reads and writes the registers of the processes it runs
 * with ptrace. When PTRACE_GETREGSET with NT_X86_XSTATE works, it uses the
 * XSAVE form, in a buffer of a fixed size; the host kernel accepts a
 * PTRACE_SETREGSET only with a buffer of the host's whole XSAVE size, which
 * on processors with AMX is larger, so every write fails ("ptrace set fp
 * regs failed, errno = 14") and the first process dies. With those two
 * requests refused (EIO, as by a kernel without XSAVE), User-mode Linux
 * falls back to PTRACE_GETFPREGS and PTRACE_SETFPREGS, which work on every
 * x86-64 host. The filter holds for the program and its children.
 */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef NT_X86_XSTATE
#define NT_X86_XSTATE 0x202
#endif

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: without_xstate PROGRAM [ARGS...]\n");
        return 2;
    }
#if defined(__x86_64__)
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* The request: PTRACE_GETREGSET or PTRACE_SETREGSET. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PTRACE_GETREGSET, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PTRACE_SETREGSET, 0, 3),
        /* The register set: the XSAVE form only. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NT_X86_XSTATE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof(filter) / sizeof(filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
    {
        fprintf(stderr, "without_xstate: cannot install the filter: %s\n", strerror(errno));
        return 1;
    }
#endif
    execvp(argv[1], argv + 1);
    fprintf(stderr, "without_xstate: cannot run %s: %s\n", argv[1], strerror(errno));
    return 127;
}
