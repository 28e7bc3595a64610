// A recorded run replays exactly: the same trace and log, whether it was
// recorded headless or in the window. A replay saves nothing: the run it
// replays carries its records, and watching it never touches anybody's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_interface/realtime_sync.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/stepped_clock.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// Arcade: the first jump lands level for 40 points, one gas press in the air
// of the second makes the bike land on its back. 40 beats the record of 0, so
// after "Press any key..." the round end announces and saves a new high score.
constexpr const char* crashScript =
    "clock 1000\n"
    "300 enter\n"
    "6520 space\n"
    "15000 x\n"
    "15500 x\n";

constexpr const char* savedScores = "40\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";

class Replay : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        writeBytes(folder / "script.keys", crashScript);
    }

    struct Outcome {
        int status = -1;
        std::string trace, log, scores;
    };

    Outcome run(const std::string& name, const fs::path& keys, const std::string& until, bool headless,
                const fs::path& record = {}, const RealClock& clock = SteadyRealClock()) {
        std::vector<std::string> args = {"--dir", (folder / name).string(), "--keys", keys.string(),
                                         "--trace", (folder / (name + ".csv")).string(),
                                         "--log", (folder / (name + ".log")).string(),
                                         "--until", until};
        if (headless) args.push_back("--headless");
        else args.push_back("--mute");
        if (!record.empty()) {
            args.push_back("--record");
            args.push_back(record.string());
        }
        Outcome outcome;
        outcome.status = RunGameForTest(args, clock);
        outcome.trace = readBytes(folder / (name + ".csv"));
        outcome.log = readBytes(folder / (name + ".log"));
        outcome.scores = readBytes(folder / name / "bikehigh.sco");
        return outcome;
    }
};

TEST_F(Replay, HeadlessWrittenRunReplaysToTheSameTraceLogAndRecords) {
    const Outcome played = run("played", folder / "script.keys", "16500", true, folder / "run.keys");
    ASSERT_EQ(played.status, 0);
    ASSERT_NE(played.trace.find(",crash,"), std::string::npos);
    EXPECT_EQ(played.scores, savedScores);

    const Outcome replayed = run("replayed", folder / "run.keys", "16500", true);
    EXPECT_EQ(replayed.status, 0);
    EXPECT_EQ(replayed.trace, played.trace);
    EXPECT_EQ(replayed.log, played.log);
    EXPECT_FALSE(fs::exists(folder / "replayed")) << "the replay's records are in memory: no folder is made";
}

TEST_F(Replay, WindowWrittenRunReplaysHeadlessToTheSameTraceAndLog) {
    // The window needs a video driver; SDL's dummy one needs no display. Its
    // settings are the test's own, not those of whoever runs the tests.
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    const ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
    const ScopedEnv data("XDG_DATA_HOME", (folder / "data").string());
    // Sixteen and a half seconds of the window's real time, on a clock of the
    // test's own: the title screen, the ride, the crash, the round end and
    // the save of the new high score.
    const SteppedRealClock realTime;
    ::testing::internal::CaptureStderr();
    const Outcome windowed =
        run("window", folder / "script.keys", "16500", false, folder / "window.keys", realTime.clock());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NEAR(static_cast<double>(realTime.nowNs()), 16.5e9, 0.05e9) << "the window keeps step with real time";
    ASSERT_EQ(windowed.status, 0) << said;
    ASSERT_NE(windowed.trace.find(",crash,"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(folder / "window")) << "a script in the window saves into no folder";

    ::testing::internal::CaptureStderr();
    const Outcome replayed = run("replayed", folder / "window.keys", "16500", true);
    const std::string replaySaid = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(replayed.status, 0) << replaySaid;
    EXPECT_EQ(replayed.trace, windowed.trace) << said << replaySaid;
    EXPECT_EQ(replayed.log, windowed.log) << said << replaySaid;
}

} // namespace
