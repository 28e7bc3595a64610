#include "board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <linux/seccomp.h>
#include <linux/securebits.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// A seccomp kill (SIGSYS) is a failure like a crash: the verifier did what a
// replay never does.
ChildEnd SignalEnd(int signal) {
    return signal == SIGXCPU || signal == SIGKILL ? ChildEnd::overCpu
           : signal == SIGXFSZ                    ? ChildEnd::wroteFile
                                                  : ChildEnd::failed;
}

} // namespace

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
    // bwrap reads the filter from a descriptor: a file in memory of its own
    // for each child, as bwrap reads it from where the descriptor stands.
    const int filterFile = contained && sandbox->filtered ? ::memfd_create("verifier-filter", MFD_CLOEXEC) : -1;
    const size_t filterBytes = sandbox->filter.size() * sizeof(sock_filter);
    const bool filterWritten =
        filterFile < 0 || ::pwrite(filterFile, sandbox->filter.data(), filterBytes, 0) == static_cast<ssize_t>(filterBytes);
    if (!out.ok() || !err.ok() || nothing < 0 || (contained && sandbox->filtered && filterFile < 0) || !filterWritten) {
        if (nothing >= 0) ::close(nothing);
        if (filterFile >= 0) ::close(filterFile);
        result.detail = "no pipes for the verifier";
        return result;
    }
    // Everything the child needs is made before the fork: after it, in a
    // threaded process, only async-signal-safe calls are allowed.
    std::vector<std::string> words;
    if (contained) {
        words.push_back(sandbox->bubblewrap);
        words.insert(words.end(), sandbox->bubblewrapArgs.begin(), sandbox->bubblewrapArgs.end());
        words.push_back("--");
    }
    const size_t programAt = words.size();
    words.push_back(sandbox->program);
    words.push_back("--verify");
    // As a link's fragment: the game reads it as a link, never as a file's
    // name or an option.
    words.push_back(std::string(runLinkMarker) + run);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The direct filter allows the exec of this very string alone.
    const char* path = contained ? argv[0] : sandbox->program.c_str();
    if (!contained) argv[programAt] = const_cast<char*>(sandbox->program.c_str());
    // No environment (a database's password may be in the board's), but a
    // sanitizer's options.
    std::vector<std::string> variables;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const sock_fprog directFilter{static_cast<unsigned short>(sandbox->directFilter.size()),
                                  const_cast<sock_filter*>(sandbox->directFilter.data())};
    const bool loadFilter = !contained && sandbox->filtered;
    // Without bwrap, the child drops every capability itself (a board run as
    // root in a container would otherwise lend them: reading any file,
    // another process's memory), and root's exec gives none back.
    __user_cap_header_struct capabilityHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct noCapabilities[_LINUX_CAPABILITY_U32S_3] = {};
    constexpr unsigned long rootGetsNothing = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                              SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED;
    const auto cpu = static_cast<rlim_t>(std::ceil(CpuSecondsFor(settings, budgetEmulatedMs)));
    const rlimit cpuLimit{cpu, cpu + 1};
    const rlimit noFiles{0, 0};
    const rlimit memory{settings.memoryBytes, settings.memoryBytes};

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(nothing);
        if (filterFile >= 0) ::close(filterFile);
        result.detail = "cannot fork the verifier";
        return result;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        // A worker killed mid-job takes its verifier with it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        if (::dup2(nothing, 0) < 0 || ::dup2(out.end(1), 1) < 0 || ::dup2(err.end(1), 2) < 0) ::_exit(126);
        if (filterFile >= 0 && ::dup2(filterFile, 3) < 0) ::_exit(126); // bwrap --seccomp 3
        ::close_range(filterFile >= 0 ? 4 : 3, ~0U, 0);
        if (::chdir("/") != 0) ::_exit(126);
        ::setrlimit(RLIMIT_CORE, &noFiles);
        if (::setrlimit(RLIMIT_CPU, &cpuLimit) != 0 || ::setrlimit(RLIMIT_FSIZE, &noFiles) != 0) ::_exit(126);
        if (settings.memoryBytes != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
        if (!contained && ::geteuid() == 0 && ::prctl(PR_SET_SECUREBITS, rootGetsNothing, 0, 0, 0) != 0) ::_exit(126);
        if (!contained && ::syscall(SYS_capset, &capabilityHeader, noCapabilities) != 0) ::_exit(126);
        // bwrap sets no_new_privs itself (a setuid bwrap could not start under it).
        if (!contained && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(126);
        if (loadFilter && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &directFilter) != 0) ::_exit(126);
        ::execve(path, argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(child, child); // also from here, so the kill below reaches it whichever runs first
    ::close(nothing);
    if (filterFile >= 0) ::close(filterFile);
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
        result.end = SignalEnd(status);
        result.detail = "the verifier was ended by signal " + std::to_string(status);
    } else if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        result.end = code == 0 ? ChildEnd::finished : code == 2 ? ChildEnd::refused : ChildEnd::failed;
        result.detail = code == 127 ? "the verifier " + settings.program + " could not be started"
                                    : "the verifier ended with status " + std::to_string(code);
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        result.end = SignalEnd(signal);
        result.detail = "the verifier was ended by signal " + std::to_string(signal);
    }
    return result;
}
