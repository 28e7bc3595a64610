/*
 * Runs one verifier process for one run and turns the way it ended into a ChildResult.
 * VerifyInSandbox takes the prepared sandbox or prepares one, starts the child with two pipes,
 * hands it to WatchChild until it ends or breaks a limit, and then sorts the outcome. The CPU
 * limit and the deadline both come from CpuSecondsFor, so they grow together with the run's
 * emulated length. No state is kept between calls.
 */
#include "board/verifier.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/child_watch.h"
#include "board/sandboxed_start.h"
#include "run_format/run_link.h"

namespace {

constexpr size_t errorLimit = 4096;

} // namespace

// A seccomp kill (SIGSYS) is a failure like a crash: the verifier did what a
// replay never does.
ChildEnd ChildEndOfSignal(int signal) {
    // SIGKILL counts as the CPU limit too, because Linux sends it at the hard limit as it sends
    // SIGXCPU at the soft one. VerifyInSandbox settles a missed deadline before it asks here.
    return signal == SIGXCPU || signal == SIGKILL ? ChildEnd::overCpu
           : signal == SIGXFSZ                    ? ChildEnd::wroteFile
                                                  : ChildEnd::failed;
}

double CpuSecondsFor(const VerifierSettings& settings, int64_t emulatedMs) {
    // With the default settings a run of 2 hours, 7200000 ms, gets 5 + 60 * 2 = 125 s.
    return settings.cpuSecondsBase + settings.cpuSecondsPerEmulatedHour * static_cast<double>(emulatedMs) / 3600000.0;
}

int64_t LongestVerificationMs(const VerifierSettings& settings, int64_t emulatedMs) {
    // For those 125 CPU seconds the defaults give 125 * 3 + 2 = 377 s, so 377000 ms.
    return static_cast<int64_t>(std::ceil(
        (CpuSecondsFor(settings, emulatedMs) * settings.wallSecondsPerCpuSecond + settings.wallSecondsSlack) * 1000.0));
}

ChildResult VerifyInSandbox(const VerifierSettings& settings, const std::string& run, int64_t budgetEmulatedMs) {
    ChildResult result;
    const std::shared_ptr<const VerifierSandbox> sandbox =
        settings.sandbox ? settings.sandbox : PrepareVerifierSandbox(settings.program, settings.namespacesRefused);
    // The result's end is failed by default, so the early returns set only the detail.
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
    // Rounded up to whole seconds: 90 s of emulated time gives 5 + 1.5 = 6.5, so 7.
    start.cpuSeconds = static_cast<uint64_t>(std::ceil(CpuSecondsFor(settings, budgetEmulatedMs)));
    start.memoryBytes = settings.memoryBytes;
    const pid_t child = StartSandboxed(*sandbox, start, result.detail);
    ::close(nothing);
    if (child < 0) return result;
    // The parent must give up its write ends, or the pipes would never reach their end while it
    // reads them.
    out.closeEnd(1);
    err.closeEnd(1);

    WatchedChild watched = WatchChild({child, out.end(0), err.end(0),
                                       MonotonicMs() + LongestVerificationMs(settings, budgetEmulatedMs),
                                       settings.outputLimit, errorLimit, true});
    result.output = std::move(watched.output);
    const std::string& errors = watched.errors;
    int status = watched.status;
    const size_t lineEnd = errors.find('\n');
    result.errorLine = errors.substr(0, lineEnd);
    // What the watcher reports comes first: only when it saw a plain end does the status tell the
    // cause.
    if (watched.end == WatchEnd::lostSight) {
        result.end = ChildEnd::failed;
        result.detail = "the verifier could not be watched: " + std::string(std::strerror(watched.lostErrno));
    } else if (watched.end == WatchEnd::overTime) {
        result.end = ChildEnd::overTime;
        result.detail = "the verifier ran past its deadline";
    } else if (watched.end == WatchEnd::overOutput) {
        result.end = ChildEnd::failed;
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
