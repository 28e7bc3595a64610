// The board under its systemd unit's sandbox (packaging/farrowick-board.service),
// which a container cannot start: board_unit_sandbox reads the unit and
// applies what it can of it without systemd (see unit_sandbox.cpp). First
// that the restrictions bite, then that the board's verifier, with its own
// sandbox inside, still verifies a real run there. Needs root, as systemd
// itself is.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_process.h"
#include "board_stores.h"

namespace {

using nlohmann::json;

const std::string unitFile = std::string(FARROWICK_SOURCE_DIR) + "/packaging/farrowick-board.service";

class UnitRestrictions : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the unit's sandbox is made as root, as systemd makes it";
        std::string name = (std::filesystem::temp_directory_path() / "farrowick-unit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        state = name;
    }
    void TearDown() override {
        if (!state.empty()) std::filesystem::remove_all(state);
    }

    // The words of command under the unit's sandbox, with its status.
    std::vector<std::string> under(const std::vector<std::string>& command) {
        // The build and the sources stay visible, as an installed board's /usr does.
        const std::string build = std::filesystem::path(FARROWICK_BOARD_BINARY).parent_path().string();
        std::vector<std::string> words{FARROWICK_UNIT_SANDBOX, unitFile, state, "--keep", build, "--keep",
                                       FARROWICK_SOURCE_DIR,   "--"};
        words.insert(words.end(), command.begin(), command.end());
        return words;
    }
    struct Outcome {
        int status = -1; // the exit status, or 128 + the signal that ended it
        std::string output;
    };
    Outcome run(const std::string& shell) {
        std::string line;
        for (const std::string& word : under({"sh", "-c", shell})) {
            EXPECT_EQ(word.find('\''), std::string::npos) << "quoted as it is: " << word;
            line += "'" + word + "' ";
        }
        Outcome outcome;
        FILE* child = ::popen((line + "2>&1").c_str(), "r");
        for (char buffer[4096]; std::fgets(buffer, sizeof buffer, child) != nullptr;) outcome.output += buffer;
        const int status = ::pclose(child);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    std::string state;
};

TEST_F(UnitRestrictions, TheUnitsSettingsBite) {
    const struct {
        const char* what;
        std::string shell;
        int status; // sh's: 128 + the signal for a child killed by one
        const char* output;
    } cases[] = {
        {"DynamicUser, UMask", "id -u; umask", 0, "61999\n0077\n"},
        {"no capabilities", "grep -E ^Cap /proc/self/status | grep -vc 0000000000000000", 1, "0\n"},
        {"NoNewPrivileges", "grep NoNewPrivs /proc/self/status", 0, "NoNewPrivs:\t1\n"},
        {"ProtectSystem=strict", "(echo x >/usr/probe) 2>/dev/null || echo read-only", 0, "read-only\n"},
        {"StateDirectory", "echo x >" + state + "/probe && cat " + state + "/probe", 0, "x\n"},
        {"ProtectHome", "ls /root 2>/dev/null || echo hidden", 0, "hidden\n"},
        {"PrivateDevices", "test -e /dev/sda || test -e /dev/vda || test -e /dev/mem || echo none", 0, "none\n"},
        {"ProtectKernelTunables", "(echo 1 >/proc/sys/kernel/ostype) 2>/dev/null || echo read-only", 0, "read-only\n"},
        {"RestrictNamespaces: not time", "unshare -U --time true 2>/dev/null || echo refused", 0, "refused\n"},
        {"RestrictNamespaces: the sandbox's", "unshare -Urmnp --fork sh -c \"mount -t tmpfs x /mnt && echo mounted\"",
         0, "mounted\n"},
        // chroot is no system service's: the filter kills it (SIGSYS).
        {"SystemCallFilter", "chroot / true 2>/dev/null; echo $?", 0, "159\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.shell);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_EQ(outcome.output, c.output);
    }
}

std::string OutputOf(const std::string& command) {
    std::string text;
    FILE* child = ::popen(command.c_str(), "r");
    for (char buffer[4096]; std::fgets(buffer, sizeof buffer, child) != nullptr;) text += buffer;
    ::pclose(child);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST_F(UnitRestrictions, TheVerifiersSandboxVerifiesARealRunUnderTheUnit) {
    // A golden run, recorded and linked by the game, and its verdict from the game itself.
    const std::string game = FARROWICK_BINARY;
    const std::string record = state + "/simulation.run";
    OutputOf(game + " --headless --dir " + state + "/records --keys " + FARROWICK_SOURCE_DIR +
             "/tests/golden/simulation/run.keys --record " + record);
    const std::string link = OutputOf(game + " --link " + record);
    ASSERT_NE(link.find("#run="), std::string::npos) << link;
    const std::string fragment = link.substr(link.find("#run=") + 5);
    const json expected = json::parse(OutputOf(game + " --verify '#run=" + fragment + "'"), nullptr, false);
    ASSERT_TRUE(expected.is_object() && !expected["rounds"].empty());

    // The board as the unit runs it: its settings, its store in its state folder.
    const std::string errors = state + "/board.err";
    std::vector<std::string> options{FARROWICK_BOARD_BINARY,
                                     "--config",
                                     std::string(FARROWICK_SOURCE_DIR) + "/packaging/board.conf",
                                     "--data",
                                     state + "/store",
                                     "--port",
                                     "0"};
    if (sanitized) {
        // AddressSanitizer's shadow memory is beyond any address-space limit,
        // and LeakSanitizer stops the world with ptrace, which no system
        // service may: the packaged build has neither.
        options.insert(options.end(), {"--verifier-memory", "0"});
        options.insert(options.begin(), {"env", "ASAN_OPTIONS=detect_leaks=0"});
    }
    // The board started under the sandbox; its standard error is kept in a file.
    BoardProcess board(under(options), errors);
    ASSERT_GT(board.port(), 0) << OutputOf("cat " + errors);
    const HttpAnswer sent = Http(board.port(), "POST", "/api/runs",
                                 json{{"name", "Unit"},
                                      {"run", fragment},
                                      {"round", 0},
                                      {"player", std::string(32, 'c')},
                                      {"score", expected["rounds"][0]["score"]}}
                                     .dump());
    ASSERT_EQ(sent.status, 202) << sent.body;
    const std::string id = json::parse(sent.body)["id"];
    json verdict;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        verdict = json::parse(Http(board.port(), "GET", "/api/runs/" + id).body, nullptr, false);
    } while (verdict.value("status", "") == "pending" && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(verdict.value("status", ""), "verified") << verdict.dump() << "\n" << OutputOf("cat " + errors);
    ASSERT_EQ(verdict["rounds"].size(), expected["rounds"].size()) << verdict.dump();
    EXPECT_EQ(verdict["rounds"][0]["score"], expected["rounds"][0]["score"]);
    // Its own sandbox worked: the board did not fall back to running it
    // without namespaces. The sanitizers' build mounts a /proc for them in the
    // verifier's sandbox, which the unit's ProtectKernelTunables forbids in a
    // user namespace: that fallback, and only that, is theirs.
    const std::string said = OutputOf("cat " + errors);
    const size_t fallback = said.find("without namespaces");
    if (sanitized && fallback != std::string::npos) {
        EXPECT_NE(said.find("Can't mount proc", fallback), std::string::npos) << said;
    } else {
        EXPECT_EQ(fallback, std::string::npos) << said;
    }
}

} // namespace
