/*
 * Follows a child process and its two pipes from one thread until it ends, runs past its deadline,
 * writes too much or can no longer be watched. WatchChild drains both pipes together and asks for
 * the exit status only once both are closed; on every other way out it kills the child and waits
 * for it.
 */
#include "board/child_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

Pipe::Pipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
}

Pipe::~Pipe() {
    closeEnd(0);
    closeEnd(1);
}

void Pipe::closeEnd(int which) {
    if (ends_[which] >= 0) ::close(ends_[which]);
    // The -1 keeps a second call, or the destructor, from closing a number that may by then belong
    // to another file.
    ends_[which] = -1;
}

int64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

WatchedChild WatchChild(const ChildWatch& watch) {
    WatchedChild watched;
    // This descriptor becomes readable when the child ends. If it cannot be had, the loop looks
    // every 10 ms instead.
    const int childEnd = static_cast<int>(::syscall(SYS_pidfd_open, watch.child, 0));
    bool outOpen = true;
    bool errOpen = true;
    bool reaped = false;
    for (;;) {
        const bool pipesClosed = !outOpen && !errOpen;
        if (pipesClosed) {
            const pid_t ended = ::waitpid(watch.child, &watched.status, WNOHANG);
            if (ended == watch.child) {
                reaped = true;
                break;
            }
            if (ended < 0 && errno != EINTR) {
                watched.end = WatchEnd::lostSight;
                watched.lostErrno = errno;
                break;
            }
        }
        // The deadline must be a time of MonotonicMs, not of the wall clock.
        const int64_t left = watch.deadlineMs - MonotonicMs();
        if (left <= 0) {
            watched.end = WatchEnd::overTime;
            break;
        }
        // poll skips a negative descriptor and leaves its revents 0, which is how closed pipes
        // drop out.
        pollfd fds[3] = {{outOpen ? watch.output : -1, POLLIN, 0},
                         {errOpen ? watch.errors : -1, POLLIN, 0},
                         {pipesClosed ? childEnd : -1, POLLIN, 0}};
        const int wait = pipesClosed && childEnd < 0 ? 10 : 1000;
        if (::poll(fds, 3, static_cast<int>(std::min<int64_t>(left, wait))) < 0 && errno != EINTR) {
            watched.end = WatchEnd::lostSight;
            watched.lostErrno = errno;
            break;
        }
        char buffer[8192];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            // An answer of exactly the limit is kept; one byte more ends it.
            std::string& into = i == 0 ? watched.output : watched.errors;
            // With a limit of 100 and 95 bytes held, a read of 50 adds 6, and the 101st byte marks
            // the overrun. Errors past their limit are read and dropped, so the child does not
            // block on a full pipe.
            const size_t keep = i == 0 ? watch.outputLimit + 1 : watch.errorLimit;
            into.append(buffer, std::min(static_cast<size_t>(n), keep - std::min(keep, into.size())));
            if (i == 0 && into.size() > watch.outputLimit) watched.end = WatchEnd::overOutput;
        }
        if (watched.end == WatchEnd::overOutput) break;
    }
    if (childEnd >= 0) ::close(childEnd);
    if (!reaped) {
        ::kill(watch.killGroup ? -watch.child : watch.child, SIGKILL);
        while (::waitpid(watch.child, &watched.status, 0) < 0 && errno == EINTR) {
        }
    }
    // Whatever it left behind in its group goes too.
    if (watch.killGroup) ::kill(-watch.child, SIGKILL);
    if (watched.end == WatchEnd::overOutput) watched.output.clear();
    return watched;
}
