// What the verifier (one process a run) and the fork server (one child a
// run) share of watching a child: its two pipes, read until it ends, its
// deadline passes or its answer grows past its limit. Only the C library,
// so that the server links nothing more into its sandbox.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A pipe whose ends close with it.
class Pipe {
public:
    Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe();
    bool ok() const { return ends_[0] >= 0; }
    int end(int which) const { return ends_[which]; }
    void closeEnd(int which);

private:
    int ends_[2];
};

int64_t MonotonicMs();

enum class WatchEnd {
    ended,      // it ended: status says how
    overTime,   // the deadline passed: it was killed
    overOutput, // it wrote more than outputLimit: killed, its output cleared (half an answer is none)
    lostSight,  // poll or waitpid failed: killed; lostErrno says why
};

struct WatchedChild {
    WatchEnd end = WatchEnd::ended;
    int status = 0; // waitpid's, when it ended
    int lostErrno = 0;
    std::string output; // at most outputLimit bytes
    std::string errors; // at most errorLimit bytes
};

struct ChildWatch {
    pid_t child = -1;
    int output = -1; // the read ends of its standard output and error
    int errors = -1;
    int64_t deadlineMs = 0; // on MonotonicMs()'s clock
    size_t outputLimit = 0;
    size_t errorLimit = 4096;
    bool killGroup = false; // the child leads a process group, which goes with it
};

// Watches until the child ends, and always reaps it. The deadline holds after
// its pipes close too: a child may close them and hang. Its end is watched
// through a pidfd, or every 10 ms without one.
WatchedChild WatchChild(const ChildWatch& watch);
