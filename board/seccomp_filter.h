// The system calls a verifier's child may make: what a headless replay of a
// run needs (found with strace -f on verifications of the golden runs), and
// what the board's stand-in verifier adds to wait. Everything else kills the
// process (an open to write a file, a socket, a fork, ptrace, a signal to
// another process, ...), but what libraries probe harmlessly at their start
// (a terminal's ioctl, prctl): those fail.
#pragma once

#include <linux/filter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The filter as a classic BPF program, for seccomp(2) or bwrap --seccomp.
// With execPathAt, execve is allowed only with that path's address (the
// child's own exec of the verifier; the program it starts cannot place its
// own path there before it runs); without, any execve is (bwrap's exec of the
// verifier, in a root that holds nothing else to run). Empty, with the
// error, when libseccomp cannot make it.
std::vector<sock_filter> VerifierSeccompFilter(std::optional<uintptr_t> execPathAt, std::string& error);

// The fork server's (board/verify_server.h): the same, and what it needs to
// fork a child per run and watch it: clone without a thread's or a
// namespace's flags, pipes, poll, a pidfd, killing (its own children: the
// server runs no run itself) and loading the child's filter.
std::vector<sock_filter> ForkServerSeccompFilter(std::optional<uintptr_t> execPathAt, std::string& error);
// The child's, loaded on top of the server's before it runs the run: the
// run's filter without any exec, so that it may neither fork nor exec.
std::vector<sock_filter> ForkedRunSeccompFilter(std::string& error);
