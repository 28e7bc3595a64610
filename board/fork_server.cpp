/*
 * Keeps one long-lived verifier process in its sandbox and hands it each run over a socket pair,
 * or falls back to a process for each run when the program fails the handshake. Verify settles the
 * sandbox, sees that a server is running, sends the request's head and the run, then reads the
 * answer's head, output and errors. Requests and answers share one stream with nothing to
 * resynchronise on, so a failure partway ends the server instead of leaving bytes that the next
 * run would take for its answer. Nothing here locks: one ForkServer serves one caller at a time.
 */
#include "board/fork_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "board/logfmt.h"
#include "board/sandboxed_start.h"
#include "board/verify_protocol.h"

namespace {

// How long the server may take to start (a sanitizer's build is slow), and
// past a run's deadline, which the server watches itself, to answer.
constexpr int64_t startMs = 20000;
constexpr int64_t answerSlackMs = 5000;

// The socket's reads give up after ms.
void ReadsWaitAtMost(int socket, int64_t ms) {
    // A zero timeval would mean no timeout at all, hence at least 1 ms. 1500 ms becomes 1 s and
    // 500000 us.
    ms = std::max<int64_t>(ms, 1);
    const timeval wait{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// makes a dead server an error here instead of a SIGPIPE that could end the worker. A size of 0
// succeeds without a call, as an empty filter needs.
bool SendAll(int socket, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ChildResult ResultOf(const ServedEnd& end) {
    ChildResult result;
    result.output = end.output;
    // Only the first line is kept; without a newline find gives npos and substr takes the whole
    // text.
    result.errorLine = end.errors.substr(0, end.errors.find('\n'));
    switch (end.how) {
    case ServedHow::exited:
        result.end = end.code == 0 ? ChildEnd::finished : end.code == 2 ? ChildEnd::refused : ChildEnd::failed;
        result.detail = "the verifier ended with status " + std::to_string(end.code);
        break;
    case ServedHow::signaled:
        result.end = ChildEndOfSignal(end.code);
        result.detail = "the verifier was ended by signal " + std::to_string(end.code);
        break;
    case ServedHow::overTime:
        result.end = ChildEnd::overTime;
        result.detail = "the verifier ran past its deadline";
        break;
    case ServedHow::overOutput:
        result.end = ChildEnd::failed;
        result.detail = "the verifier wrote more than its output limit";
        break;
    case ServedHow::unstarted:
        result.end = ChildEnd::failed;
        result.detail = "the verifier's server could not fork a child";
        break;
    }
    // Whatever a run wrote before it was refused, failed or was stopped is no result, so callers
    // get output from finished runs only.
    if (result.end != ChildEnd::finished) result.output.clear();
    return result;
}

} // namespace

ForkServer::~ForkServer() { stop(); }

// May be called in any state and more than once, since each field goes back to -1.
void ForkServer::stop() {
    if (socket_ >= 0) ::close(socket_);
    if (errors_ >= 0) ::close(errors_);
    socket_ = errors_ = -1;
    // The guard matters: with pid_ at -1, kill(-pid_) would signal process 1, and with 0 the
    // worker's own group.
    if (pid_ > 0) {
        // The group: its children too (bwrap's die with it).
        ::kill(-pid_, SIGKILL);
        // Reaps the server so that no zombie stays behind; a signal that interrupts the wait only
        // repeats it.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

bool ForkServer::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    // Reaped: nothing of it is left to kill; the next run starts another.
    LogfmtLine line("verifier");
    line.add("server", "ended");
    if (WIFSIGNALED(status)) line.add("signal", WTERMSIG(status));
    else line.add("status", WEXITSTATUS(status));
    line.Write();
    // Cleared before stop, which then closes the descriptors but signals nobody: once reaped, the
    // number may belong to another process.
    pid_ = -1;
    stop();
    return false;
}

// Relies on start having made errors_ non-blocking, so the read fails once the pipe is empty
// instead of waiting. Left undrained, a full pipe would block the server at its next write.
void ForkServer::drainErrors() {
    char buffer[4096];
    while (errors_ >= 0 && ::read(errors_, buffer, sizeof buffer) > 0) {
    }
}

bool ForkServer::start(std::string& why) {
    int ends[2];
    int errorEnds[2];
    // Close-on-exec keeps these ends out of other programs the worker starts. A copy held there
    // would hide the end of file that tells one side the other is gone.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        why = "no socket for the verifier's server";
        return false;
    }
    if (::pipe2(errorEnds, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        why = "no pipe for the verifier's server";
        return false;
    }
    SandboxedStart start;
    start.args = {"--serve"};
    start.input = start.output = ends[1];
    start.error = errorEnds[1];
    start.forkServer = true;
    // The child's ends are closed here right after the start: while the worker held ends[1] too, a
    // dead server would give no end of file on ends[0].
    pid_ = StartSandboxed(*sandbox_, start, why);
    ::close(ends[1]);
    ::close(errorEnds[1]);
    socket_ = ends[0];
    errors_ = errorEnds[0];
    if (pid_ < 0) {
        stop();
        return false;
    }
    // The handshake is a line with the number of filter entries, then the entries as raw structs:
    // 3 entries are "filter 3" and 24 bytes. An unfiltered sandbox sends "filter 0" and nothing
    // after it. The server must answer "ready" within the read limit.
    const std::vector<sock_filter> none;
    const std::vector<sock_filter>& filter = sandbox_->filtered ? sandbox_->forkedRunFilter : none;
    const std::string head = "filter " + std::to_string(filter.size()) + "\n";
    std::string line;
    ReadsWaitAtMost(socket_, startMs);
    if (SendAll(socket_, head.data(), head.size()) &&
        SendAll(socket_, filter.data(), filter.size() * sizeof(sock_filter)) && ReadLine(socket_, line) &&
        line == "ready") {
        ::fcntl(errors_, F_SETFL, O_NONBLOCK);
        return true;
    }
    // Why it did not start: bwrap's own failure is the sandbox's; any
    // other program that ends without a ready line does not speak the
    // protocol, and gets a process of its own for each run from now on.
    ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The process is already reaped, so stop below must not signal or wait for its number again.
    pid_ = -1;
    ::fcntl(errors_, F_SETFL, O_NONBLOCK);
    std::string errors(4096, '\0');
    const ssize_t n = ::read(errors_, errors.data(), errors.size());
    errors.resize(n > 0 ? static_cast<size_t>(n) : 0);
    errors = errors.substr(0, errors.find('\n'));
    stop();
    // perRun_ stays false here, so the next run tries to start the server again.
    if (errors.starts_with("bwrap:")) {
        why = "the verifier's sandbox could not be made: " + errors;
        return false;
    }
    perRun_ = true;
    LogfmtLine("verifier").add("server", "no").add("program", program_).add("said", errors).Write();
    return false;
}

ChildResult ForkServer::Verify(const VerifierSettings& settings, const std::string& run, int64_t budgetEmulatedMs) {
    // Any change of settings ends the old server, whose sandbox no longer fits, and gives the
    // program a new chance at the protocol. given_ keeps the settings' own pointer, null included,
    // so that a sandbox prepared here does not look like a change at the next run.
    if (settings.program != program_ || settings.namespacesRefused != namespacesRefused_ ||
        settings.sandbox != given_) {
        stop();
        program_ = settings.program;
        namespacesRefused_ = settings.namespacesRefused;
        given_ = settings.sandbox;
        sandbox_ = given_ ? given_ : PrepareVerifierSandbox(program_, namespacesRefused_);
        perRun_ = false;
    }
    ChildResult result;
    if (!sandbox_->failure.empty()) {
        result.detail = sandbox_->failure;
        // A verifier installed later is found then.
        program_.clear();
        return result;
    }
    if (perRun_) return VerifyInSandbox(settings, run, budgetEmulatedMs);
    VerifyRequest request;
    // Rounded up to whole seconds, so that 0.4 asks for 1 and not for 0.
    request.cpuSeconds = static_cast<uint64_t>(std::ceil(CpuSecondsFor(settings, budgetEmulatedMs)));
    request.memoryBytes = settings.memoryBytes;
    request.outputLimit = settings.outputLimit;
    request.deadlineMs = LongestVerificationMs(settings, budgetEmulatedMs);
    const std::string head = RequestHead(request, run.size());
    // A server that died since the last run is started again, once more if
    // it dies before it takes the request.
    bool sent = false;
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        // A failed start ends the attempts at once: either it has just set perRun_, and the run
        // goes alone, or result.detail says why.
        if (!running() && !start(result.detail)) {
            return perRun_ ? VerifyInSandbox(settings, run, budgetEmulatedMs) : result;
        }
        drainErrors();
        // Success means that the socket took the bytes, not that the server read them. A server
        // that dies later is reported below and the run is not sent again.
        sent = SendAll(socket_, head.data(), head.size()) && SendAll(socket_, run.data(), run.size());
        if (!sent) stop();
    }
    if (!sent) {
        result.detail = "the verifier's server takes no request";
        return result;
    }
    ReadsWaitAtMost(socket_, request.deadlineMs + answerSlackMs);
    ServedEnd end;
    std::string line;
    size_t outputBytes = 0;
    size_t errorBytes = 0;
    // The output's size is held against the run's limit before a buffer of that size is made.
    if (!ReadLine(socket_, line) || !ParseEndHead(line, end, outputBytes, errorBytes) ||
        outputBytes > settings.outputLimit) {
        // Asked before stop, after which a hung server and a dead one would look the same.
        const bool alive = running();
        stop();
        result.detail = alive ? "the verifier's server stopped answering" : "the verifier's server ended";
        return result;
    }
    end.output.resize(outputBytes);
    end.errors.resize(errorBytes);
    if (!ReadExactly(socket_, end.output.data(), outputBytes) || !ReadExactly(socket_, end.errors.data(), errorBytes)) {
        stop();
        result.detail = "the verifier's server ended mid-answer";
        return result;
    }
    return ResultOf(end);
}
