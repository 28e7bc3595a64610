#include "board/seccomp_filter.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A name that this architecture lacks (open, pause, ... on arm64) is left out.
int Call(const char* name) { return seccomp_syscall_resolve_name(name); }

constexpr const char* allowed[] = {
    // memory, the loader and the C library's start
    "brk", "mmap", "mprotect", "munmap", "mremap", "madvise", "arch_prctl", "set_tid_address", "set_robust_list",
    "rseq", "getrandom", "futex", "access", "faccessat", "faccessat2", "getcwd",
    // files already open, and those the loader opens to read
    "read", "pread64", "readv", "write", "writev", "close", "fstat", "newfstatat", "statx", "lseek", "fcntl",
    // signals, time, the end
    "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack", "clock_gettime", "clock_getres",
    "gettimeofday", "time", "nanosleep", "clock_nanosleep", "pause", "sched_yield", "getpid", "gettid", "getuid",
    "geteuid", "getgid", "getegid", "uname", "exit", "exit_group",
    // bwrap's reaper (PID 1 of the child's namespace) runs under the filter
    // too, waiting for the verifier; with no fork allowed it has nothing else to wait for
    "wait4", "waitid"};

// What the fork server adds.
constexpr const char* serverAllowed[] = {"pipe2", "poll", "ppoll", "dup2", "dup3", "close_range", "pidfd_open",
                                         "kill", "seccomp"};

enum class Exec { any, at, none };

struct FilterContext {
    scmp_filter_ctx ctx;
    ~FilterContext() { seccomp_release(ctx); }
};

std::vector<sock_filter> MakeFilter(Exec exec, uintptr_t execPathAt, bool server, std::string& error) {
    const FilterContext filter{seccomp_init(SCMP_ACT_KILL_PROCESS)};
    if (filter.ctx == nullptr) {
        error = "libseccomp cannot make a filter";
        return {};
    }
    int failed = 0;
    const auto add = [&](uint32_t action, const char* name, unsigned count, const scmp_arg_cmp* args) {
        const int call = Call(name);
        if (call == __NR_SCMP_ERROR) return;
        const int rc = seccomp_rule_add_array(filter.ctx, action, call, count, args);
        if (rc != 0 && failed == 0) failed = rc;
    };
    for (const char* name : allowed) add(SCMP_ACT_ALLOW, name, 0, nullptr);
    // A file is opened to read only: never to write, make or cut one.
    constexpr scmp_datum_t writing = O_ACCMODE | O_CREAT | O_TRUNC | O_APPEND;
    const scmp_arg_cmp readOnlyAt{2, SCMP_CMP_MASKED_EQ, writing, 0};
    add(SCMP_ACT_ALLOW, "openat", 1, &readOnlyAt);
    const scmp_arg_cmp readOnly{1, SCMP_CMP_MASKED_EQ, writing, 0};
    add(SCMP_ACT_ALLOW, "open", 1, &readOnly);
    // Its own limits only (the loader reads its stack's), never another process's.
    const scmp_arg_cmp itself{0, SCMP_CMP_EQ, 0, 0};
    add(SCMP_ACT_ALLOW, "prlimit64", 1, &itself);
    // The C++ library asks whether its output is a terminal; libcap, loaded
    // with the window's libraries into `farrowick`, reads its capabilities.
    add(SCMP_ACT_ERRNO(ENOTTY), "ioctl", 0, nullptr);
    add(SCMP_ACT_ERRNO(EPERM), "prctl", 0, nullptr);
    if (exec == Exec::at) {
        const scmp_arg_cmp path{0, SCMP_CMP_EQ, execPathAt, 0};
        add(SCMP_ACT_ALLOW, "execve", 1, &path);
    } else if (exec == Exec::any) {
        add(SCMP_ACT_ALLOW, "execve", 0, nullptr);
    }
    if (server) {
        for (const char* name : serverAllowed) add(SCMP_ACT_ALLOW, name, 0, nullptr);
        // A fork: a new process sharing nothing, in the same namespaces.
        constexpr scmp_datum_t sharing = CLONE_VM | CLONE_THREAD | CLONE_FS | CLONE_FILES | CLONE_SIGHAND |
                                         CLONE_PARENT | CLONE_PTRACE | CLONE_NEWNS | CLONE_NEWUSER | CLONE_NEWPID |
                                         CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP;
        const scmp_arg_cmp forkOnly{0, SCMP_CMP_MASKED_EQ, sharing, 0};
        add(SCMP_ACT_ALLOW, "clone", 1, &forkOnly);
        // Its flags are behind a pointer, beyond a filter's sight: the C
        // library falls back to clone.
        add(SCMP_ACT_ERRNO(ENOSYS), "clone3", 0, nullptr);
    }
    if (failed != 0) {
        error = std::string("libseccomp cannot add a rule: ") + std::strerror(-failed);
        return {};
    }
    // libseccomp writes the program to a descriptor: a file in memory.
    const int file = ::memfd_create("verifier-filter", MFD_CLOEXEC);
    if (file < 0) {
        error = std::string("no file in memory for the filter: ") + std::strerror(errno);
        return {};
    }
    std::vector<sock_filter> program;
    const int exported = seccomp_export_bpf(filter.ctx, file);
    const off_t size = ::lseek(file, 0, SEEK_END);
    if (exported == 0 && size > 0 && size % static_cast<off_t>(sizeof(sock_filter)) == 0) {
        program.resize(static_cast<size_t>(size) / sizeof(sock_filter));
        if (::pread(file, program.data(), static_cast<size_t>(size), 0) != size) program.clear();
    }
    ::close(file);
    if (program.empty()) error = "libseccomp cannot export the filter";
    return program;
}

} // namespace

std::vector<sock_filter> VerifierSeccompFilter(std::optional<uintptr_t> execPathAt, std::string& error) {
    return MakeFilter(execPathAt ? Exec::at : Exec::any, execPathAt.value_or(0), false, error);
}

std::vector<sock_filter> ForkServerSeccompFilter(std::optional<uintptr_t> execPathAt, std::string& error) {
    return MakeFilter(execPathAt ? Exec::at : Exec::any, execPathAt.value_or(0), true, error);
}

std::vector<sock_filter> ForkedRunSeccompFilter(std::string& error) { return MakeFilter(Exec::none, 0, false, error); }
