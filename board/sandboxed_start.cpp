#include "board/sandboxed_start.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/seccomp.h>
#include <linux/securebits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

pid_t StartSandboxed(const VerifierSandbox& sandbox, const SandboxedStart& start, std::string& why) {
    const bool contained = !sandbox.bubblewrap.empty();
    const std::vector<sock_filter>& bubblewrapFilter = start.forkServer ? sandbox.serverFilter : sandbox.filter;
    const std::vector<sock_filter>& ownFilter = start.forkServer ? sandbox.directServerFilter : sandbox.directFilter;
    // bwrap reads the filter from a descriptor: a file in memory of its own
    // for each child, as bwrap reads it from where the descriptor stands.
    const int filterFile = contained && sandbox.filtered ? ::memfd_create("verifier-filter", MFD_CLOEXEC) : -1;
    const size_t filterBytes = bubblewrapFilter.size() * sizeof(sock_filter);
    const bool filterWritten = filterFile < 0 || ::pwrite(filterFile, bubblewrapFilter.data(), filterBytes, 0) ==
                                                     static_cast<ssize_t>(filterBytes);
    if ((contained && sandbox.filtered && filterFile < 0) || !filterWritten) {
        if (filterFile >= 0) ::close(filterFile);
        why = "no file in memory for the verifier's filter";
        return -1;
    }
    // Everything the child needs is made before the fork: after it, in a
    // threaded process, only async-signal-safe calls are allowed.
    std::vector<std::string> words;
    if (contained) {
        words.push_back(sandbox.bubblewrap);
        words.insert(words.end(), sandbox.bubblewrapArgs.begin(), sandbox.bubblewrapArgs.end());
        words.push_back("--");
    }
    const size_t programAt = words.size();
    words.push_back(sandbox.program);
    words.insert(words.end(), start.args.begin(), start.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The direct filter allows the exec of this very string alone.
    const char* path = contained ? argv[0] : sandbox.program.c_str();
    if (!contained) argv[programAt] = const_cast<char*>(sandbox.program.c_str());
    // No environment (a database's password may be in the board's), but a
    // sanitizer's options.
    std::vector<std::string> variables;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const sock_fprog directFilter{static_cast<unsigned short>(ownFilter.size()),
                                  const_cast<sock_filter*>(ownFilter.data())};
    const bool loadFilter = !contained && sandbox.filtered;
    // Without bwrap, the child drops every capability itself (a board run as
    // root in a container would otherwise lend them: reading any file,
    // another process's memory), and root's exec gives none back.
    __user_cap_header_struct capabilityHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct noCapabilities[_LINUX_CAPABILITY_U32S_3] = {};
    constexpr unsigned long rootGetsNothing = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                              SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED;
    const rlimit cpuLimit{start.cpuSeconds, start.cpuSeconds + 1};
    const rlimit noFiles{0, 0};
    const rlimit memory{start.memoryBytes, start.memoryBytes};

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        if (filterFile >= 0) ::close(filterFile);
        why = "cannot fork the verifier";
        return -1;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        // A worker killed mid-job takes its verifier with it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        if (::dup2(start.input, 0) < 0 || ::dup2(start.output, 1) < 0 || ::dup2(start.error, 2) < 0) ::_exit(126);
        if (filterFile >= 0 && ::dup2(filterFile, 3) < 0) ::_exit(126); // bwrap --seccomp 3
        ::close_range(filterFile >= 0 ? 4 : 3, ~0U, 0);
        if (::chdir("/") != 0) ::_exit(126);
        ::setrlimit(RLIMIT_CORE, &noFiles);
        if (start.cpuSeconds != 0 && ::setrlimit(RLIMIT_CPU, &cpuLimit) != 0) ::_exit(126);
        if (::setrlimit(RLIMIT_FSIZE, &noFiles) != 0) ::_exit(126);
        if (start.memoryBytes != 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
        if (!contained && ::geteuid() == 0 && ::prctl(PR_SET_SECUREBITS, rootGetsNothing, 0, 0, 0) != 0) ::_exit(126);
        if (!contained && ::syscall(SYS_capset, &capabilityHeader, noCapabilities) != 0) ::_exit(126);
        // bwrap sets no_new_privs itself (a setuid bwrap could not start under it).
        if (!contained && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ::_exit(126);
        if (loadFilter && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &directFilter) != 0) ::_exit(126);
        ::execve(path, argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(child, child); // also from here, so that a kill of the group reaches it whichever runs first
    if (filterFile >= 0) ::close(filterFile);
    return child;
}
