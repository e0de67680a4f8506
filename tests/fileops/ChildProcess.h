#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <functional>
#include <string>

// Running part of a test in a forked child: for code that replaces the
// process (executeFile) and for changes that must not outlive the child
// (mounts, chroot, resource limits). The child inherits the test program's
// SDL state, so it can open dialogs too.
namespace ChildProcess
{
// Exit status of a child that found the machine unable to give it what the
// test needs (a mount namespace, a chroot, starting a program directly); the
// test is skipped then.
const int kUnsupported = 77;

// Runs body in a forked child with its standard error written to errPath,
// and ends the child with body's result through _exit (no destructors, no
// test framework teardown). Returns the child's exit status, or 128 + the
// signal number when a signal ended it.
int run(const std::function<int()>& body, const std::string& errPath);

// In a child: gives it a private copy of the mount table, so that every
// mount made afterwards vanishes with it. False when the system refuses.
bool privateMounts();

// In a child: binds an empty, non-executable file over the file at path, in
// a private mount table, so that starting it fails in this child only.
bool blockFile(const std::string& path, const std::string& emptyFile);

// In a child: makes root the root directory, in a private mount table. The
// system's program and library folders are bound (or, where they are links,
// linked) into it first, so the shell and the commands keep working. The
// working directory becomes "/".
bool enterRoot(const std::string& root);
} // namespace ChildProcess

#endif
