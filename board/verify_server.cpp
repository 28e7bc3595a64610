/*
 * Takes a syscall filter once, answers "ready", then serves requests in turn: a head line, the
 * run's bytes, a fork, and the answer. VerifyInFork's child goes into VerifyInChild and leaves by
 * _exit, while the parent gathers output, errors and status through WatchChild into a ServedEnd. A
 * failed read or write on the worker's streams ends the whole service; a failed run is only
 * reported in its answer.
 */
#include "board/verify_server.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

#include "board/child_watch.h"
#include "board/verify_protocol.h"

namespace {

constexpr int requests = 0;
constexpr int answers = 1;

// The child's side: from here on it is the run's alone.
[[noreturn]] void VerifyInChild(const VerifyRequest& request, const std::vector<sock_filter>& filter, const Pipe& in,
                                const Pipe& out, const Pipe& err, const VerifyOne& verify) {
    // Descriptors 0 and 1 are still the server's request and answer streams here, so they are
    // replaced before the run can touch them. This must precede close_range, which closes the
    // pipes' original descriptors. A failed setup step ends the child with 126.
    if (::dup2(in.end(0), 0) < 0 || ::dup2(out.end(1), 1) < 0 || ::dup2(err.end(1), 2) < 0) ::_exit(126);
    ::close_range(3, ~0U, 0);
    const rlimit none{0, 0};
    // The kernel sends SIGXCPU at the soft limit and SIGKILL at the hard one: 20 seconds gives 20
    // and 21.
    const rlimit cpu{request.cpuSeconds, request.cpuSeconds + 1};
    const rlimit memory{request.memoryBytes, request.memoryBytes};
    ::setrlimit(RLIMIT_CORE, &none);
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(126);
    // A memoryBytes of 0 sets no memory limit.
    if (request.memoryBytes != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    // Loaded last, so that the setup calls above are not subject to it.
    if (!filter.empty()) {
        const sock_fprog program{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
        if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) ::_exit(126);
    }
    const int status = verify(request.run);
    // _exit does not flush, so words still buffered would be lost.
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
    const int64_t deadline = MonotonicMs() + request.deadlineMs;
    const pid_t child = ::fork();
    if (child < 0) return end;
    if (child == 0) VerifyInChild(request, filter, in, out, err, verify);
    // If the parent kept a write end open, the pipes would not reach end of file when the child
    // exits.
    out.closeEnd(1);
    err.closeEnd(1);
    WatchedChild watched = WatchChild({child, out.end(0), err.end(0), deadline, request.outputLimit,
                                       longestServedError, false});
    end.output = std::move(watched.output);
    end.errors = std::move(watched.errors);
    const int status = watched.status;
    switch (watched.end) {
    case WatchEnd::ended: end.how = ServedHow::exited; break;
    case WatchEnd::overTime: end.how = ServedHow::overTime; break;
    case WatchEnd::overOutput: end.how = ServedHow::overOutput; break;
    case WatchEnd::lostSight: end.how = ServedHow::exited; break;
    }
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
    // The count is checked before it sizes the buffer: "filter 2" is followed by 2 entries of 8
    // bytes, 16 in all.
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
