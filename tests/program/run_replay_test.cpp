// Watching a run never touches the player's records: a recording made in a
// folder with records A replays byte for byte from them in a folder with
// records B, headless and in the window, and B is as it was; a plain script
// in the window starts from B but never saves into it. And --link, --verify.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// Records that no ride of the golden runs beats: a replay that read them
// would go another way (no "new high score" to announce).
const std::string recordsB = "30000\r\n30000\r\n9\r\n900\r\n\"Mine\"\r\n9\r\n\"Mine too\"\r\n900\r\n99\r\n";
const fs::path golden = fs::path(FARROWICK_SOURCE_DIR) / "tests/golden";

class RunReplay : public ScratchFolder {
protected:
    std::string at(const std::string& name) const { return (folder / name).string(); }
    // The folder B, its records and when they were last changed.
    void makeB() {
        fs::create_directories(at("B"));
        writeBytes(at("B/bikehigh.sco"), recordsB);
        struct stat status {};
        ::stat(at("B/bikehigh.sco").c_str(), &status);
        bTime = status.st_mtim;
    }
    void expectBUntouched() {
        EXPECT_EQ(readBytes(at("B/bikehigh.sco")), recordsB);
        struct stat status {};
        ::stat(at("B/bikehigh.sco").c_str(), &status);
        EXPECT_EQ(status.st_mtim.tv_nsec, bTime.tv_nsec);
        EXPECT_EQ(status.st_mtim.tv_sec, bTime.tv_sec);
        for (const auto& entry : fs::directory_iterator(at("B")))
            EXPECT_EQ(entry.path().filename(), "bikehigh.sco") << "nothing else in B";
    }
    // The outputs of a replay into out/: log, trace and two pictures.
    std::vector<std::string> outputs(const std::string& out) {
        fs::create_directories(at(out));
        return {"--log",  at(out + "/events.log"),         "--trace", at(out + "/trace.csv"),
                "--shot", "9000:" + at(out + "/9000.png"), "--shot",  "14500:" + at(out + "/14500.png")};
    }
    void expectSameOutputs(const std::string& a, const std::string& b) {
        for (const char* file : {"events.log", "trace.csv", "9000.png", "14500.png"})
            EXPECT_EQ(readBytes(at(a + "/" + file)), readBytes(at(b + "/" + file))) << file << " of " << b;
    }
    int run(std::vector<std::string> args, std::vector<std::string> more, const RealClock& clock = SteadyRealClock()) {
        args.insert(args.end(), more.begin(), more.end());
        return RunGameForTest(args, clock);
    }
    timespec bTime{};
};

// The window's real clock: no real time passes, it moves as the machine sleeps.
int64_t fakeNs = 0;
RealClock fakeClock() {
    fakeNs = 0;
    return {[] { return fakeNs; }, [](int64_t ns) { fakeNs += ns; }};
}

TEST_F(RunReplay, AWrittenRunReplaysFromItsOwnRecordsAnywhere) {
    // Recorded natively in A (fresh records: the ride sets a high score).
    const std::string keys = readBytes((golden / "arcade/run.keys").string()) + "20000 x\n";
    writeBytes(at("keys.txt"), keys);
    ASSERT_EQ(
        run({"--headless", "--dir", at("A"), "--keys", at("keys.txt"), "--until", "20000", "--record", at("run.txt")},
            outputs("first")),
        0);
    const std::string runText = readBytes(at("run.txt"));
    ASSERT_NE(runText.find("\nrecords "), std::string::npos) << runText;
    ASSERT_NE(runText.find("\nend 20000."), std::string::npos) << runText;

    makeB();
    ASSERT_EQ(run({"--headless", "--dir", at("B"), "--keys", at("run.txt")}, outputs("headless")), 0);
    expectSameOutputs("first", "headless");
    expectBUntouched();

    // The same run from its share link.
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunGameForTest({"--link", at("run.txt"), "--site", "https://example.org/farrowick/"}), 0);
    std::string link = ::testing::internal::GetCapturedStdout();
    link.pop_back();
    ASSERT_EQ(run({"--headless", "--dir", at("B"), "--keys", link}, outputs("link")), 0);
    expectSameOutputs("first", "link");
    expectBUntouched();

    // In the window (and so the page, the same program on the web host).
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    const ScopedEnv data("XDG_DATA_HOME", at("data")), config("XDG_CONFIG_HOME", at("config"));
    const int inWindow =
        run({"--mute", "--scale", "1", "--dir", at("B"), "--keys", at("run.txt")}, outputs("window"), fakeClock());
    ASSERT_EQ(inWindow, 0);
    expectSameOutputs("first", "window");
    expectBUntouched();
    EXPECT_FALSE(fs::exists(at("data"))) << "the player's data folder is neither made nor read";
}

TEST_F(RunReplay, APlainScriptInTheWindowStartsFromThePlayersRecordsButNeverSaves) {
    makeB();
    writeBytes(at("keys.txt"), readBytes((golden / "arcade/run.keys").string()));
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    const ScopedEnv data("XDG_DATA_HOME", at("data")), config("XDG_CONFIG_HOME", at("config"));
    const int status = run({"--mute", "--scale", "1", "--dir", at("B"), "--keys", at("keys.txt"), "--until", "20000",
                            "--record", at("run.txt")},
                           {}, fakeClock());
    ASSERT_EQ(status, 0);
    expectBUntouched();
    EXPECT_NE(readBytes(at("run.txt")).find("records MzAwMDAN"), std::string::npos)
        << "it started from B's records: " << readBytes(at("run.txt"));

    // Headless, the same script saves its round into the folder it is given.
    ASSERT_EQ(run({"--headless", "--dir", at("D"), "--keys", at("keys.txt"), "--until", "20000"}, {}), 0);
    EXPECT_EQ(readBytes(at("D/bikehigh.sco")), readBytes((golden / "arcade/bikehigh.sco").string()));
}

std::string verified(const std::string& run, int& status) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    status = RunGameForTest({"--verify", run});
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    return status == 0 ? out : err;
}

// The last score of each ride in a golden trace, the way the trace shows it.
std::vector<std::string> scoresInTrace(const std::string& trace) {
    std::vector<std::string> scores;
    std::istringstream lines(trace);
    std::string line, last;
    std::getline(lines, line); // the header
    std::string ride;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        if (f[0] != ride && !last.empty()) scores.push_back(last);
        ride = f[0];
        last = f[18];
    }
    if (!last.empty()) scores.push_back(last);
    return scores;
}

TEST_F(RunReplay, VerifyTellsTheRoundsOfAFileOrItsLinkAlike) {
    // The golden runs as their tests run them: with their command lines, to their ends.
    struct Run {
        const char *name, *args, *endMs;
    };
    const Run runs[] = {
        {"arcade", "", "20000"}, {"simulation", "", "18100"}, {"master", "BRIXWOLD", "32000"}, {"delay", "1", "25000"}};
    for (const auto& [name, args, endMs] : runs) {
        const std::string file = at(std::string(name) + ".run");
        writeBytes(file, "args \"" + std::string(args) + "\"\n" + readBytes((golden / name / "run.keys").string()) +
                             "end " + endMs + "\n");
        int status = 0;
        const std::string json = verified(file, status);
        ASSERT_EQ(status, 0) << json;
        EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << json;
        EXPECT_EQ(verified(file, status), json) << "the same run, the same bytes";
        for (const std::string& score : scoresInTrace(readBytes((golden / name / "trace.csv").string())))
            EXPECT_NE(json.find("\"score\":" + score + ","), std::string::npos) << name << " " << score << json;
        EXPECT_NE(json.find(std::string("\"mode\":\"") + (std::string(name) == "simulation" ? "simulation" : "arcade")),
                  std::string::npos)
            << json;
        EXPECT_NE(json.find(std::string("\"master\":") + (std::string(name) == "master" ? "true" : "false")),
                  std::string::npos)
            << json;
        EXPECT_NE(json.find(std::string("\"delay\":") + (std::string(name) == "delay" ? "1" : "0")), std::string::npos)
            << json;

        ::testing::internal::CaptureStdout();
        ASSERT_EQ(RunGameForTest({"--link", file, "--site", "https://example.org/farrowick/"}), 0);
        std::string link = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(link.rfind("https://example.org/farrowick/#run=", 0), 0u) << link;
        link.pop_back();
        EXPECT_EQ(verified(link, status), json) << name;
    }
    EXPECT_FALSE(fs::exists(at("bikehigh.sco"))) << "--verify writes no records, not even in the current folder";
}

TEST_F(RunReplay, VerifyRefusesWhatItCannotReplayWithOneLine) {
    writeBytes(at("v2.run"), "version 2\n300 enter\n");
    writeBytes(at("long.run"), "clock 1000\nend 86400000\n");
    const std::pair<std::string, std::string> cases[] = {
        {at("v2.run"), "the run was recorded by behaviour version 2; this game plays version 1"},
        {at("long.run"), "the run lasts more than 4 hours of emulated time, more than --verify replays"},
        {at("missing.run"), "cannot read key script"},
        {"#run=abc$", "farrowick: the run link is damaged"},
        {"#run=" + std::string(70000, 'A'), "farrowick: the run link is too long"},
    };
    for (const auto& [run, message] : cases) {
        int status = 0;
        const std::string said = verified(run, status);
        EXPECT_EQ(status, 2) << run.substr(0, 60);
        EXPECT_NE(said.find(message), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A run without a clock line is verified at midnight, never at the time of day.
    writeBytes(at("clockless.run"), "300 enter\nend 1000\n");
    int status = 0;
    const std::string clockless = verified(at("clockless.run"), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(clockless.find("\"clock\":0,"), std::string::npos) << clockless;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--verify", at("v2.run"), "--log", at("log.txt")}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("'--log'"), std::string::npos);
    EXPECT_FALSE(fs::exists(at("log.txt")));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--link", at("missing.run")}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read key script"), std::string::npos);
}

} // namespace
