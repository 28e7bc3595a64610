// What the verifier's sandbox costs a run: the same golden run verified N
// times by farrowick-verify started plainly, through the board's verifier
// with the seccomp filter alone (as where namespaces are refused), and with
// bwrap's namespaces and the filter, and through a worker's fork server in
// that same sandbox (a fork for each run, not a program's start). Prints the
// median and mean wall-clock milliseconds of each.
//   sandbox_cost FARROWICK_VERIFY RUN_KEYS [N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "board/fork_server.h"
#include "board/verifier.h"
#include "run_format/run_link.h"

namespace {

// Times one call on the steady clock. The first call that returns false ends the whole program
// with status 1, so the time of a failed verification never enters a median or a mean.
double MsOf(const std::function<bool()>& once) {
    const auto start = std::chrono::steady_clock::now();
    if (!once()) {
        std::fputs("sandbox_cost: a verification failed\n", stderr);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// True only when the child exited by itself with status 0: a failed spawn, an end by a signal and
// any other status give false. The child's standard output goes to /dev/null, while its standard
// error stays the benchmark's own.
bool Plain(const std::string& program, const std::string& link) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes pointers to writable text, so the arguments are copied into locals that
    // live until the call is over.
    std::string verify = "--verify";
    std::string argument = link;
    std::string path = program;
    char* argv[] = {path.data(), verify.data(), argument.data(), nullptr};
    pid_t child = 0;
    const bool spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: after a failed spawn child may still be 0, and waitpid on 0 would wait
    // for a child of the process group instead.
    return spawned && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes its own copy of the times, since sorting reorders them. With 50 samples the median is
// element 25, the 26th smallest.
void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::printf("%-34s median %7.2f ms  mean %7.2f ms\n", what, ms[ms.size() / 2], mean);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: sandbox_cost FARROWICK_VERIFY RUN_KEYS [N]\n", stderr);
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const int n = argc > 3 ? std::atoi(argv[3]) : 50;
    std::ifstream file(argv[2]);
    std::stringstream text;
    text << file.rdbuf();
    std::string fragment;
    std::string error;
    if (!RunLinkFragment(text.str(), fragment, error)) {
        std::fprintf(stderr, "sandbox_cost: %s\n", error.c_str());
        return 2;
    }
    // Cuts after the first '=', so any '=' of padding at the end stays part of the run.
    const std::string run = fragment.substr(fragment.find('=') + 1);
    VerifierSettings filtered;
    filtered.program = program;
    filtered.sandbox = PrepareVerifierSandbox(program, true);
    // Copied from the filtered settings, so the two differ only in their sandbox.
    VerifierSettings contained = filtered;
    contained.sandbox = PrepareVerifierSandbox(program);
    if (!contained.sandbox->failure.empty()) {
        std::fprintf(stderr, "sandbox_cost: %s\n", contained.sandbox->failure.c_str());
        return 1;
    }
    // Missing namespaces are only a notice: the measuring goes on, and the contained rows then run
    // without them.
    if (contained.sandbox->bubblewrap.empty()) std::printf("no namespaces here: %s\n", contained.sandbox->notice.c_str());
    // One server lives through all rounds, as a worker's would.
    ForkServer server;
    std::vector<double> plain, filter, sandbox, served;
    // The four ways take turns within a round, so a change in the machine's load falls on all of
    // them alike.
    for (int i = 0; i < n; ++i) {
        plain.push_back(MsOf([&] { return Plain(program, std::string(runLinkMarker) + run); }));
        filter.push_back(MsOf([&] { return VerifyInSandbox(filtered, run, 600000).end == ChildEnd::finished; }));
        sandbox.push_back(MsOf([&] { return VerifyInSandbox(contained, run, 600000).end == ChildEnd::finished; }));
        served.push_back(MsOf([&] { return server.Verify(contained, run, 600000).end == ChildEnd::finished; }));
    }
    Report("plain", plain);
    Report("seccomp filter and rlimits", filter);
    Report("bwrap namespaces, filter, rlimits", sandbox);
    Report("the same, a fork server's child", served);
    return 0;
}
