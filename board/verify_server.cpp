#include "board/verify_server.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

#include "board/verify_protocol.h"

namespace {

constexpr int requests = 0;
constexpr int answers = 1;

int64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    bool ok() const { return ends_[0] >= 0; }
    int end(int which) const { return ends_[which]; }
    void closeEnd(int which) {
        if (ends_[which] >= 0) ::close(ends_[which]);
        ends_[which] = -1;
    }

private:
    int ends_[2];
};

// The child's side: from here on it is the run's alone.
[[noreturn]] void VerifyInChild(const VerifyRequest& request, const std::vector<sock_filter>& filter, const Pipe& in,
                                const Pipe& out, const Pipe& err, const VerifyOne& verify) {
    if (::dup2(in.end(0), 0) < 0 || ::dup2(out.end(1), 1) < 0 || ::dup2(err.end(1), 2) < 0) ::_exit(126);
    ::close_range(3, ~0U, 0);
    const rlimit none{0, 0};
    const rlimit cpu{request.cpuSeconds, request.cpuSeconds + 1};
    const rlimit memory{request.memoryBytes, request.memoryBytes};
    ::setrlimit(RLIMIT_CORE, &none);
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(126);
    if (request.memoryBytes != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    if (!filter.empty()) {
        const sock_fprog program{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
        if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) ::_exit(126);
    }
    const int status = verify(request.run);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // No exit handlers: they are the server's, not the run's.
    ::_exit(status);
}

ServedEnd VerifyInFork(const VerifyRequest& request, const std::vector<sock_filter>& filter, const VerifyOne& verify) {
    ServedEnd end;
    Pipe in;
    Pipe out;
    Pipe err;
    if (!in.ok() || !out.ok() || !err.ok()) return end;
    in.closeEnd(1); // its input is empty
    const int64_t deadline = NowMs() + request.deadlineMs;
    const pid_t child = ::fork();
    if (child < 0) return end;
    if (child == 0) VerifyInChild(request, filter, in, out, err, verify);
    out.closeEnd(1);
    err.closeEnd(1);
    // The deadline holds after its pipes close too: a child may close them
    // and hang. Its end is watched through a pidfd, or every 10 ms without.
    const int childEnd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool outOpen = true;
    bool errOpen = true;
    bool reaped = false;
    int status = 0;
    end.how = ServedHow::exited;
    for (;;) {
        const bool pipesClosed = !outOpen && !errOpen;
        if (pipesClosed) {
            const pid_t ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child) {
                reaped = true;
                break;
            }
            if (ended < 0 && errno != EINTR) break;
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            end.how = ServedHow::overTime;
            break;
        }
        pollfd fds[3] = {{outOpen ? out.end(0) : -1, POLLIN, 0},
                         {errOpen ? err.end(0) : -1, POLLIN, 0},
                         {pipesClosed ? childEnd : -1, POLLIN, 0}};
        const int wait = pipesClosed && childEnd < 0 ? 10 : 1000;
        if (::poll(fds, 3, static_cast<int>(std::min<int64_t>(left, wait))) < 0 && errno != EINTR) break;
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
            std::string& into = i == 0 ? end.output : end.errors;
            const size_t keep = i == 0 ? request.outputLimit + 1 : longestServedError;
            into.append(buffer, std::min(static_cast<size_t>(n), keep - std::min(keep, into.size())));
            if (i == 0 && into.size() > request.outputLimit) end.how = ServedHow::overOutput;
        }
        if (end.how == ServedHow::overOutput) break;
    }
    if (childEnd >= 0) ::close(childEnd);
    if (!reaped) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (end.how == ServedHow::overOutput) end.output.clear(); // half an answer is none
    if (end.how != ServedHow::exited) return end;
    if (WIFSIGNALED(status)) {
        end.how = ServedHow::signaled;
        end.code = WTERMSIG(status);
    } else {
        end.code = WEXITSTATUS(status);
    }
    return end;
}

} // namespace

int ServeVerifications(const VerifyOne& verify) {
    std::string line;
    std::vector<sock_filter> filter;
    size_t count = 0;
    if (!ReadLine(requests, line) || std::sscanf(line.c_str(), "filter %zu", &count) != 1 || count > longestFilter)
        return 1;
    filter.resize(count);
    if (!ReadExactly(requests, filter.data(), count * sizeof(sock_filter))) return 1;
    if (!WriteAll(answers, "ready\n", 6)) return 1;
    for (;;) {
        if (!ReadLine(requests, line)) return line.empty() ? 0 : 1; // the worker closed its end
        VerifyRequest request;
        size_t runBytes = 0;
        if (!ParseRequestHead(line, request, runBytes)) return 1;
        request.run.resize(runBytes);
        if (!ReadExactly(requests, request.run.data(), runBytes)) return 1;
        const ServedEnd end = VerifyInFork(request, filter, verify);
        const std::string head = EndHead(end);
        if (!WriteAll(answers, head.data(), head.size()) || !WriteAll(answers, end.output.data(), end.output.size()) ||
            !WriteAll(answers, end.errors.data(), end.errors.size()))
            return 1;
    }
}
