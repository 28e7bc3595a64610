/*
 * Works out, ahead of the runs, how a verifier is confined, and returns it as one read-only
 * object. PrepareVerifierSandbox checks the program, takes its libraries from ldd, builds the
 * seccomp filters and then the bwrap options from the same library list, and last tries bwrap
 * once. The outcome is read from three fields: failure means no verifier can run, notice means it
 * runs without namespaces, and a filled bubblewrap means it runs inside them. The helpers are run
 * through Collect, which blocks until they end.
 */
#include "board/verifier_sandbox.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/seccomp_filter.h"

namespace {

// A bound on what is kept, not on what is read; the last block may carry the text up to 4095 bytes
// past it.
constexpr size_t helperOutputLimit = 1 << 20;

struct Collected {
    bool started = false;
    int status = 0;
    std::string output; // its standard output and error together
};

// Runs a helper (ldd, a first bwrap) to its end, with nothing on its input.
Collected Collect(const std::vector<std::string>& args) {
    Collected collected;
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the helper; the copies made by dup2 below lose
    // that flag and stay open as its output and error.
    if (::pipe2(ends, O_CLOEXEC) != 0) return collected;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // posix_spawn returns the error number itself, and its text takes the place of the output for
    // the caller's message.
    if (spawned != 0) {
        ::close(ends[0]);
        collected.output = std::strerror(spawned);
        return collected;
    }
    collected.started = true;
    char buffer[4096];
    // Read to the end before waiting: a helper that fills the pipe would block, and waitpid would
    // then never return.
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the limit the bytes are still read and dropped, so that the helper can go on
        // writing and finish.
        if (collected.output.size() < helperOutputLimit) collected.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    while (::waitpid(child, &collected.status, 0) < 0 && errno == EINTR) {
    }
    return collected;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string FindBubblewrap() {
    if (::access("/usr/bin/bwrap", X_OK) == 0) return "/usr/bin/bwrap";
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Empty and relative entries are passed over, since what they name depends on the working
        // directory.
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = folder + "/bwrap";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

bool IsSanitizerRuntime(const std::string& library) {
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is taken as the name.
    const std::string name = library.substr(library.rfind('/') + 1);
    return name.starts_with("libasan.") || name.starts_with("libtsan.") || name.starts_with("liblsan.");
}

} // namespace

// Appends to libraries and clears nothing; on false, those found before the missing one are
// already in it.
bool LibrariesFromLdd(const std::string& lddOutput, std::vector<std::string>& libraries, std::string& error) {
    std::stringstream lines(lddOutput);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line = line.substr(start);
        // "libz.so.1 => /lib/.../libz.so.1 (0x...)", "/lib64/ld-linux-x86-64.so.2 (0x...)",
        // "linux-vdso.so.1 (0x...)" (in the kernel: nothing to bind).
        const size_t arrow = line.find(" => ");
        std::string path = arrow == std::string::npos ? line : line.substr(arrow + 4);
        if (path.starts_with("not found")) {
            error = "the verifier needs " + line.substr(0, arrow) + ", which is not found";
            return false;
        }
        // "/lib/libz.so.1 (0x7f00)" becomes "/lib/libz.so.1". A line that leaves no absolute path,
        // such as the vdso's, is skipped below.
        path = path.substr(0, path.find(" ("));
        if (!path.starts_with("/")) continue;
        libraries.push_back(path);
    }
    return true;
}

std::shared_ptr<const VerifierSandbox> PrepareVerifierSandbox(const std::string& program, bool namespacesRefused) {
    auto sandbox = std::make_shared<VerifierSandbox>();
    sandbox->program = program;
    if (program.empty() || program[0] != '/' || ::access(program.c_str(), X_OK) != 0) {
        sandbox->failure = "the verifier " + program + " could not be started";
        return sandbox;
    }
    const Collected ldd = Collect({"/usr/bin/ldd", program});
    std::vector<std::string> libraries;
    std::string error;
    // ldd also fails for a static program, which is no error: its message is recognised below, and
    // the list of libraries stays empty.
    const bool dynamic = ldd.started && WIFEXITED(ldd.status) && WEXITSTATUS(ldd.status) == 0;
    if (dynamic && !LibrariesFromLdd(ldd.output, libraries, error)) {
        sandbox->failure = error;
        return sandbox;
    }
    if (!dynamic && ldd.output.find("not a dynamic executable") == std::string::npos) {
        sandbox->failure = "the libraries of the verifier " + program + " are unknown: ldd says " + FirstLine(ldd.output);
        return sandbox;
    }
    for (const std::string& library : libraries) {
        if (IsSanitizerRuntime(library)) sandbox->filtered = false;
    }
    // The direct filter names the address of the program's path: the object
    // stays where make_shared put it.
    sandbox->filter = VerifierSeccompFilter(std::nullopt, error);
    if (sandbox->filter.empty()) {
        sandbox->failure = error;
        return sandbox;
    }
    // The filters built from this address hold it as a number, so program must not be changed from
    // here on, and a copy of the sandbox would have its string elsewhere.
    const auto programAt = reinterpret_cast<uintptr_t>(sandbox->program.c_str());
    sandbox->directFilter = VerifierSeccompFilter(programAt, error);
    sandbox->serverFilter = ForkServerSeccompFilter(std::nullopt, error);
    sandbox->directServerFilter = ForkServerSeccompFilter(programAt, error);
    sandbox->forkedRunFilter = ForkedRunSeccompFilter(error);
    if (sandbox->directFilter.empty() || sandbox->serverFilter.empty() || sandbox->directServerFilter.empty() ||
        sandbox->forkedRunFilter.empty()) {
        sandbox->failure = error;
        return sandbox;
    }

    std::vector<std::string> args{"--unshare-all", "--die-with-parent", "--new-session", "--cap-drop", "ALL",
                                  "--clearenv"};
    // A sanitizer's options are the test's, and say nothing secret.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        // These follow --clearenv because bwrap takes its options in order; set before it, they
        // would be wiped.
        if (const char* value = std::getenv(name)) args.insert(args.end(), {"--setenv", name, value});
    }
    for (const std::string& path : libraries) args.insert(args.end(), {"--ro-bind", path, path});
    args.insert(args.end(), {"--ro-bind", program, program});
    if (!sandbox->filtered) args.insert(args.end(), {"--proc", "/proc"});
    // The root turns read-only only after the binds, as bwrap must still create their mount points
    // in it.
    args.insert(args.end(), {"--remount-ro", "/", "--chdir", "/"});

    // From here on a return with a notice leaves bubblewrap empty but failure too, so runs still
    // go ahead, without namespaces.
    if (namespacesRefused) {
        sandbox->notice = "the kernel refuses them (as the board's settings pretend)";
        return sandbox;
    }
    const std::string bubblewrap = FindBubblewrap();
    if (bubblewrap.empty()) {
        sandbox->notice = "bubblewrap (bwrap) is not installed";
        return sandbox;
    }
    // Once, to see whether the kernel lets bwrap make its namespaces: its own
    // failures are its lines starting "bwrap:".
    std::vector<std::string> probe{bubblewrap};
    // Copied, not moved: the same options are kept for the real runs if the trial succeeds.
    probe.insert(probe.end(), args.begin(), args.end());
    probe.insert(probe.end(), {"--", program, "--version"});
    const Collected tried = Collect(probe);
    if (!tried.started) {
        sandbox->notice = "bwrap cannot be run: " + tried.output;
        return sandbox;
    }
    // A bad status without bwrap's prefix came from the verifier, which means the namespaces were
    // made, so bwrap is kept.
    if (!(WIFEXITED(tried.status) && WEXITSTATUS(tried.status) == 0) && tried.output.starts_with("bwrap:")) {
        sandbox->notice = FirstLine(tried.output);
        return sandbox;
    }
    sandbox->bubblewrap = bubblewrap;
    // Added only after the trial, since Collect passes no descriptor 3. Whoever starts bwrap with
    // these options must have the filter open there.
    if (sandbox->filtered) args.insert(args.end(), {"--seccomp", "3"});
    sandbox->bubblewrapArgs = std::move(args);
    return sandbox;
}
