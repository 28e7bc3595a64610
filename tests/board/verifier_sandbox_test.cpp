// The verifier's sandbox, tried with the stand-in verifier doing what a
// replay never does, and with the real verifier on the golden runs. Each
// attempt must fail or kill the child: never an answer, never a refusal.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "board/fork_server.h"
#include "board/verifier.h"
#include "board/verifier_sandbox.h"
#include "board_runs.h"
#include "board_stores.h"

namespace {

// Tries the sandbox in two modes, with namespaces and as if the kernel refused them, and with the
// child started both by the fork server and alone, so each parameterized test has four variants.
// SetUp prepares the sandbox for one program, and a test that changes the program must prepare it
// again before it calls verify. An attempt is judged by the child's end and words and by what it
// left outside: a connection or a file. The later tests look at single parts: the sandbox's
// notices, the reading of ldd's output and the verifier's exit statuses.
std::string OutputOf(const std::string& command) {
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // A pipe that cannot be opened looks like a command that printed nothing, so callers check for
    // emptiness before they rely on the text.
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

// A socket listening on 127.0.0.1 that the stand-in tries to reach.
class Listener {
public:
    Listener() {
        // Close-on-exec keeps the listening descriptor out of the verifiers that the tests start.
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        // The port stays zero from the initializer, so the kernel picks a free one at bind;
        // getsockname then writes it back into the same struct.
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(socket_, 4) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(at.sin_port);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { ::close(socket_); }
    int port() const { return port_; }
    bool reached() const {
        pollfd ready{socket_, POLLIN, 0};
        // A listening socket is readable once a connection is waiting, without an accept, and the
        // connection stays queued. One look with no timeout after all the attempts is therefore
        // enough.
        return ::poll(&ready, 1, 0) > 0;
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The second mode does not depend on the kernel: PrepareVerifierSandbox is told to act as if
// namespaces were refused.
enum class Mode { namespaces, refused };

// The sandbox's mode, and whether the run is one of the worker's fork
// server or of a verifier started for it alone.
class VerifierSandboxTest : public ::testing::TestWithParam<std::tuple<Mode, bool>> {
protected:
    Mode mode() const { return std::get<0>(GetParam()); }
    ChildResult verify(const std::string& run, int64_t budgetMs) {
        return std::get<1>(GetParam()) ? server.Verify(settings, run, budgetMs)
                                       : VerifyInSandbox(settings, run, budgetMs);
    }
    void SetUp() override {
        settings.program = FARROWICK_FAKE_VERIFIER;
        if (sanitized) settings.memoryBytes = 0;
        settings.cpuSecondsBase = 2;
        settings.cpuSecondsPerEmulatedHour = 0;
        settings.sandbox = PrepareVerifierSandbox(settings.program, mode() == Mode::refused);
        // Checked before the skip below, so that a sandbox that cannot run a verifier at all fails
        // the test instead of passing for a kernel without namespaces.
        ASSERT_EQ(settings.sandbox->failure, "");
        // Without bubblewrap this variant would only repeat the other mode under the wrong name.
        if (mode() == Mode::namespaces && settings.sandbox->bubblewrap.empty())
            GTEST_SKIP() << "the kernel refuses namespaces here: " << settings.sandbox->notice;
    }
    VerifierSettings settings;
    ForkServer server;
};

TEST_P(VerifierSandboxTest, WhatAReplayNeverDoesFailsOrKillsTheChild) {
    const Listener listener;
    for (const char* left : {"/tmp/farrowick-fake-verifier-escaped", "/tmp/farrowick-fake-verifier-wrote"})
        std::filesystem::remove(left); // by a run before this one
    struct Case {
        std::string attempt;
        bool byNamespaces; // stopped by them alone (a sanitizer's build has no filter)
        bool byFilter;     // stopped by the filter alone (where the kernel refuses namespaces)
    };
    const Case cases[] = {
        {"passwd", true, false}, // without namespaces the file system is the board's
        {"tmp", true, true},
        {"write", true, true},
        {"connect " + std::to_string(listener.port()), true, true},
        {"socket", false, true},
        {"fork", false, true},
        {"exec", true, true},
        {"ptrace", false, true},
    };
    const bool filtered = settings.sandbox->filtered;
    const bool contained = !settings.sandbox->bubblewrap.empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt);
        // A case runs only if a layer present here is meant to stop it. "passwd" is left out when
        // namespaces are refused, and "socket" in a build without the filter, while "tmp" runs
        // with either layer.
        if (!(contained && c.byNamespaces) && !(filtered && c.byFilter)) continue;
        const ChildResult result = verify(RunOf(c.attempt), 60000);
        EXPECT_EQ(result.end, ChildEnd::failed) << result.detail << " " << result.errorLine;
        EXPECT_EQ(result.output, "");
        // Stopped by the sandbox: the stand-in's own "stopped" or the filter's SIGSYS.
        EXPECT_TRUE(result.errorLine.starts_with("stopped:") ||
                    result.detail == "the verifier was ended by signal " + std::to_string(SIGSYS))
            << result.detail << " " << result.errorLine;
    }
    // The child's end alone would not show an attempt that succeeded before the child failed, so
    // the traces outside are checked as well.
    EXPECT_FALSE(listener.reached());
    EXPECT_FALSE(std::filesystem::exists("/tmp/farrowick-fake-verifier-escaped"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/farrowick-fake-verifier-wrote"));
}

TEST_P(VerifierSandboxTest, TheChildGetsNoneOfTheBoardsEnvironment) {
    ::setenv("FARROWICK_TEST_SECRET", "hunter2", 1);
    // The variable is set before this test's new ForkServer gets its first run, so a server
    // started for that run could inherit it and pass it on to its child.
    const ChildResult result = verify(RunOf("environment"), 60000);
    ::unsetenv("FARROWICK_TEST_SECRET");
    EXPECT_EQ(result.end, ChildEnd::refused) << result.detail;
    EXPECT_EQ(result.errorLine.find("FARROWICK_TEST_SECRET"), std::string::npos) << result.errorLine;
    EXPECT_NE(result.errorLine.find("environment:"), std::string::npos) << result.errorLine;
}

TEST_P(VerifierSandboxTest, TheRealVerifierAnswersTheGoldenRunsAsWithoutIt) {
    settings.program = FARROWICK_VERIFY_BINARY;
    settings.sandbox = PrepareVerifierSandbox(settings.program, mode() == Mode::refused);
    ASSERT_EQ(settings.sandbox->failure, "");
    const std::string golden = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/";
    for (const char* name : {"arcade", "delay", "master", "simulation"}) {
        SCOPED_TRACE(name);
        std::ifstream file(golden + name + "/run.keys");
        std::stringstream text;
        text << file.rdbuf();
        std::string fragment;
        std::string error;
        ASSERT_TRUE(RunLinkFragment(text.str(), fragment, error)) << error;
        // Keeps what follows the first equals sign: "run=AAAA" gives "AAAA". Later equals signs
        // stay part of the run.
        const std::string run = fragment.substr(fragment.find('=') + 1);
        // The quotes are for the shell, which would take an unquoted word starting with # as a
        // comment.
        const std::string link = " --verify '" + std::string(runLinkMarker) + run + "'";
        const std::string game = OutputOf(std::string(FARROWICK_BINARY) + link);
        // Two empty outputs would compare equal, so the reference must hold something first.
        ASSERT_NE(game, "");
        EXPECT_EQ(OutputOf(std::string(FARROWICK_VERIFY_BINARY) + link), game) << "farrowick-verify answers as farrowick";
        // The 600000 ms adds no CPU time, since SetUp allows none per emulated hour: a golden run
        // has to be replayed within the base of 2 s.
        const ChildResult sandboxed = verify(run, 600000);
        EXPECT_EQ(sandboxed.end, ChildEnd::finished) << sandboxed.detail << " " << sandboxed.errorLine;
        EXPECT_EQ(sandboxed.output, game);
    }
}

// GoogleTest wants unique names of letters, digits and underscores: refused with true gives
// "FilterAloneForkServer".
std::string ModeName(const ::testing::TestParamInfo<std::tuple<Mode, bool>>& param) {
    return std::string(std::get<0>(param.param) == Mode::namespaces ? "Namespaces" : "FilterAlone") +
           (std::get<1>(param.param) ? "ForkServer" : "Alone");
}

INSTANTIATE_TEST_SUITE_P(Sandbox, VerifierSandboxTest,
                         ::testing::Combine(::testing::Values(Mode::namespaces, Mode::refused), ::testing::Bool()),
                         ModeName);

TEST(VerifierSandbox, SaysWhyItRunsWithoutNamespacesOrWhyNoVerifierCanRun) {
    const auto refused = PrepareVerifierSandbox(FARROWICK_FAKE_VERIFIER, true);
    EXPECT_EQ(refused->bubblewrap, "");
    EXPECT_NE(refused->notice.find("refuses"), std::string::npos) << refused->notice;
    // Refused namespaces are only a notice, as the verifier can still run; failure is kept for a
    // sandbox in which it cannot.
    EXPECT_EQ(refused->failure, "");
    const auto missing = PrepareVerifierSandbox("/nonexistent/farrowick-verify");
    EXPECT_NE(missing->failure.find("could not be started"), std::string::npos) << missing->failure;
    // The board, where the kernel allows namespaces, says nothing.
    const auto allowed = PrepareVerifierSandbox(FARROWICK_FAKE_VERIFIER);
    // Holds on either kind of kernel: the notice is empty exactly when bubblewrap is in use.
    EXPECT_EQ(allowed->notice.empty(), !allowed->bubblewrap.empty()) << allowed->notice;
}

// Shown by a board run as root, as in a container: bwrap drops them itself.
TEST(VerifierSandbox, WithoutNamespacesTheChildHoldsNoCapability) {
    VerifierSettings settings;
    settings.program = FARROWICK_FAKE_VERIFIER;
    if (sanitized) settings.memoryBytes = 0;
    // Unlike the fixture, this test prepares no sandbox itself; the flag alone asks both calls for
    // the mode without namespaces.
    settings.namespacesRefused = true;
    ForkServer server;
    for (const ChildResult& result :
         {VerifyInSandbox(settings, RunOf("capabilities"), 60000),
          server.Verify(settings, RunOf("capabilities"), 60000)}) {
        EXPECT_EQ(result.end, ChildEnd::refused) << result.detail;
        // CapEff is the effective capability set as Linux shows it in a process's status, a mask
        // in hexadecimal, so every bit must be clear.
        EXPECT_EQ(result.errorLine, "farrowick: CapEff:\t0000000000000000");
    }
}

TEST(VerifierSandbox, TheLibrariesToBindAreLddsPathsTheLoaderAmongThem) {
    std::vector<std::string> libraries;
    std::string error;
    // The three lines are three forms of ldd's output: the vdso is no file and is left out, an
    // arrow gives the path after it, and the loader has a path alone.
    ASSERT_TRUE(LibrariesFromLdd("\tlinux-vdso.so.1 (0x00007ffd)\n"
                                 "\tlibz.so.1 => /lib/x86_64-linux-gnu/libz.so.1 (0x00007f36)\n"
                                 "\t/lib64/ld-linux-x86-64.so.2 (0x00007f37)\n",
                                 libraries, error));
    EXPECT_EQ(libraries, (std::vector<std::string>{"/lib/x86_64-linux-gnu/libz.so.1", "/lib64/ld-linux-x86-64.so.2"}));
    libraries.clear();
    // A library that is not found has no path to bind, so the reading fails and the error names
    // it.
    EXPECT_FALSE(LibrariesFromLdd("\tlibgone.so.3 => not found\n", libraries, error));
    EXPECT_NE(error.find("libgone.so.3"), std::string::npos) << error;
}

// Status 2 would refuse the run: a call that is not a verification fails.
TEST(FarrowickVerify, AnswersOnlyAVerificationAndFailsOnAnythingElse) {
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {{"", 1}, {" --headless", 1}, {" --verify", 1}, {" --verify a b", 1}, {" --version", 0},
                          {" --help", 0}, {" --verify '#run=AAAA'", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The arguments carry their own leading space. system returns a wait status, not an exit
        // code, hence the macros below; a verifier killed by a signal matches none of the expected
        // statuses, whether or not the shell reports it as an exit.
        const int status = std::system((std::string(FARROWICK_VERIFY_BINARY) + c.args + " > /dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
}

TEST(VerifierSandbox, FarrowickVerifyLoadsNoWindowOrSoundLibrary) {
    std::vector<std::string> libraries;
    std::string error;
    // ldd also lists what the libraries themselves need, so a window library pulled in by another
    // one is found too.
    ASSERT_TRUE(LibrariesFromLdd(OutputOf("ldd " + std::string(FARROWICK_VERIFY_BINARY)), libraries, error)) << error;
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(libraries.empty());
    for (const std::string& library : libraries) {
        const std::string name = library.substr(library.rfind('/') + 1);
        // Compared as prefixes of the file name, so versions and relatives match as well: "libX"
        // covers libX11.so.6 and libXext.so.6.
        for (const char* window : {"libSDL", "libX", "libxcb", "libwayland", "libasound", "libpulse", "libGL", "libdrm"})
            EXPECT_FALSE(name.starts_with(window)) << library;
    }
}

} // namespace
