#ifndef PIPE_UTILS_H
#define PIPE_UTILS_H

// Pipes between the program and its children.
namespace Pipe_utils
{
// A pipe whose two ends are closed in any command a child starts. pipe2
// came with Linux 2.6.27: on older kernels the pipe is made with pipe and
// both ends are marked close-on-exec before any child is forked. 0, or -1
// with errno set.
int openCloseOnExec(int fds[2]);
// Closes one end, if open, and marks it closed (-1).
void closeEnd(int& fd);
} // namespace Pipe_utils

#endif
