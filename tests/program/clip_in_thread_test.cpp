// A window's clip is made by a second machine on a thread of the game's own
// process, from the run's recording handed over in memory, while the game's
// machine runs on: the clip's bytes are those of the same clip made alone
// from the recording's file by --keys FILE --clip, and the game's run keeps
// its own bytes. Under ThreadSanitizer, state the two machines shared would
// show as a data race.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "golden_runs.h"
#include "program/program.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const GameProgram game{GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine};

using ClipInAThread = ScratchFolder;

TEST_F(ClipInAThread, IsTheClipMadeAloneWhileAnotherMachineRuns) {
    const GoldenRun& ride = goldenRuns[0];
    // The recording a window would keep: the run with its records, to its end.
    ASSERT_EQ(RunProgram({"--headless", "--dir", (folder / "recorded").string(), "--keys",
                          (goldenFolder(ride) / "run.keys").string(), "--until", "9000", "--record",
                          (folder / "rec.keys").string()},
                         game),
              0);
    const std::string runText = readBytes(folder / "rec.keys");
    ASSERT_NE(runText.find("\nrecords "), std::string::npos);
    const std::vector<std::string> span = {"--clip-from", "3000.5", "--clip-to", "9000"};

    std::vector<std::string> alone = {"--headless", "--keys", (folder / "rec.keys").string(), "--clip",
                                      (folder / "alone.gif").string()};
    alone.insert(alone.end(), span.begin(), span.end());
    ASSERT_EQ(RunProgram(alone, game), 0);

    int clipStatus = -1;
    std::vector<std::string> inThread = {"--clip", (folder / "thread.gif").string(), "--headless"};
    inThread.insert(inThread.end(), span.begin(), span.end());
    std::thread clip([&] { clipStatus = RunProgramOnRun(inThread, runText, game); });
    const int rideStatus = RunProgram(goldenRunArgs(ride, folder / "ride"), game);
    clip.join();

    EXPECT_EQ(clipStatus, 0);
    EXPECT_EQ(rideStatus, 0);
    EXPECT_EQ(differencesFromGolden(ride, folder / "ride"), "");
    const std::string alonesBytes = readBytes(folder / "alone.gif");
    EXPECT_GT(alonesBytes.size(), 1000u);
    EXPECT_TRUE(readBytes(folder / "thread.gif") == alonesBytes) << "the clip made in a thread differs";
    EXPECT_FALSE(fs::exists(folder / "game")) << "the clip's machine replays from the run's records, in memory";
}

// A run handed over that does not read is said so, and no clip is left.
TEST_F(ClipInAThread, OfARunThatDoesNotReadIsRefused) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgramOnRun({"--clip", (folder / "bad.gif").string(), "--headless"}, "version 1\nnonsense\n", game),
              2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the run so far"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(folder / "bad.gif"));
}

} // namespace
