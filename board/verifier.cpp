#include "board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/sandboxed_start.h"
#include "run_format/run_link.h"

namespace {

constexpr size_t errorLimit = 4096;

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

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// A seccomp kill (SIGSYS) is a failure like a crash: the verifier did what a
// replay never does.
ChildEnd ChildEndOfSignal(int signal) {
    return signal == SIGXCPU || signal == SIGKILL ? ChildEnd::overCpu
           : signal == SIGXFSZ                    ? ChildEnd::wroteFile
                                                  : ChildEnd::failed;
}

double CpuSecondsFor(const VerifierSettings& settings, int64_t emulatedMs) {
    return settings.cpuSecondsBase + settings.cpuSecondsPerEmulatedHour * static_cast<double>(emulatedMs) / 3600000.0;
}

int64_t LongestVerificationMs(const VerifierSettings& settings, int64_t emulatedMs) {
    return static_cast<int64_t>(std::ceil(
        (CpuSecondsFor(settings, emulatedMs) * settings.wallSecondsPerCpuSecond + settings.wallSecondsSlack) * 1000.0));
}

ChildResult RunVerifier(const VerifierSettings& settings, const std::string& run, int64_t budgetEmulatedMs) {
    ChildResult result;
    const std::shared_ptr<const VerifierSandbox> sandbox =
        settings.sandbox ? settings.sandbox : PrepareVerifierSandbox(settings.program, settings.namespacesRefused);
    if (!sandbox->failure.empty()) {
        result.detail = sandbox->failure;
        return result;
    }
    const bool contained = !sandbox->bubblewrap.empty();
    Pipe out;
    Pipe err;
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!out.ok() || !err.ok() || nothing < 0) {
        if (nothing >= 0) ::close(nothing);
        result.detail = "no pipes for the verifier";
        return result;
    }
    SandboxedStart start;
    // As a link's fragment: the game reads it as a link, never as a file's
    // name or an option.
    start.args = {"--verify", std::string(runLinkMarker) + run};
    start.input = nothing;
    start.output = out.end(1);
    start.error = err.end(1);
    start.cpuSeconds = static_cast<uint64_t>(std::ceil(CpuSecondsFor(settings, budgetEmulatedMs)));
    start.memoryBytes = settings.memoryBytes;
    const pid_t child = StartSandboxed(*sandbox, start, result.detail);
    ::close(nothing);
    if (child < 0) return result;
    out.closeEnd(1);
    err.closeEnd(1);

    const int64_t deadline = NowMs() + LongestVerificationMs(settings, budgetEmulatedMs);
    // The deadline holds after its pipes close too: a child may close them and
    // hang. Its end is watched through a pidfd, or every 10 ms without one.
    const int childEnd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool killedForTime = false;
    bool killedForOutput = false;
    int lostSight = 0; // the errno that ended the watch
    bool reaped = false;
    int status = 0;
    std::string errors;
    bool outOpen = true;
    bool errOpen = true;
    for (;;) {
        const bool pipesClosed = !outOpen && !errOpen;
        if (pipesClosed) {
            const pid_t ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child) {
                reaped = true;
                break;
            }
            if (ended < 0 && errno != EINTR) {
                lostSight = errno;
                break;
            }
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            killedForTime = true;
            break;
        }
        pollfd fds[3] = {{outOpen ? out.end(0) : -1, POLLIN, 0},
                         {errOpen ? err.end(0) : -1, POLLIN, 0},
                         {pipesClosed ? childEnd : -1, POLLIN, 0}};
        const int wait = pipesClosed && childEnd < 0 ? 10 : 1000;
        const int ready = ::poll(fds, 3, static_cast<int>(std::min<int64_t>(left, wait)));
        if (ready < 0 && errno != EINTR) {
            lostSight = errno;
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
            std::string& into = i == 0 ? result.output : errors;
            const size_t keep = i == 0 ? settings.outputLimit + 1 : errorLimit;
            into.append(buffer, std::min(static_cast<size_t>(n), keep - std::min(keep, into.size())));
            if (i == 0 && into.size() > settings.outputLimit) killedForOutput = true;
        }
        if (killedForOutput) break;
    }
    if (childEnd >= 0) ::close(childEnd);
    if (!reaped) {
        ::kill(-child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Whatever it left behind in its group goes too.
    ::kill(-child, SIGKILL);

    const size_t lineEnd = errors.find('\n');
    result.errorLine = errors.substr(0, lineEnd);
    if (lostSight != 0) {
        result.end = ChildEnd::failed;
        result.detail = "the verifier could not be watched: " + std::string(std::strerror(lostSight));
    } else if (killedForTime) {
        result.end = ChildEnd::overTime;
        result.detail = "the verifier ran past its deadline";
    } else if (killedForOutput) {
        result.end = ChildEnd::failed;
        result.output.clear(); // half an answer is none
        result.detail = "the verifier wrote more than its output limit";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && contained && result.errorLine.starts_with("bwrap:")) {
        result.end = ChildEnd::failed;
        result.detail = "the verifier's sandbox could not be made: " + result.errorLine;
    } else if (WIFEXITED(status) && contained && WEXITSTATUS(status) > 128) {
        // bwrap ends with 128 + the signal that ended the verifier.
        status = WEXITSTATUS(status) - 128;
        result.end = ChildEndOfSignal(status);
        result.detail = "the verifier was ended by signal " + std::to_string(status);
    } else if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        result.end = code == 0 ? ChildEnd::finished : code == 2 ? ChildEnd::refused : ChildEnd::failed;
        result.detail = code == 127 ? "the verifier " + settings.program + " could not be started"
                                    : "the verifier ended with status " + std::to_string(code);
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        result.end = ChildEndOfSignal(signal);
        result.detail = "the verifier was ended by signal " + std::to_string(signal);
    }
    return result;
}
