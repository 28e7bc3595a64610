// Whole games, each its own process, playing rounds in one folder at the same
// time: every game ends well, and the file afterwards holds the records of
// both modes, none lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/records/score_file.h"
#include "support/game_process.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "game/app/game_state.h"

namespace {

namespace fs = std::filesystem;

const fs::path goldenFolder = fs::path(FARROWICK_SOURCE_DIR) / "tests/golden";

// Starts the game headless on a key script, its output thrown away.
pid_t startGame(const fs::path& dir, const fs::path& keys, const char* untilMs) {
    return StartGameProcess({"--headless", "--dir", dir.string(), "--keys", keys.string(), "--until", untilMs});
}

class GamesInOneFolder : public ScratchFolder {
protected:
    RecordBook recordsOf(const std::string& bytes) {
        writeBytes(scoreFileName, bytes);
        ResetMachineForTest();
        recordBook() = {};
        EXPECT_EQ(errorReportOf(loadRecordBook), "");
        return recordBook();
    }
};

TEST_F(GamesInOneFolder, SixteenGamesSavingAtOnceLoseNoRecord) {
    // An Arcade round that sets a high score, and a Simulation round that
    // sets a best trick and a high score. A round whose trick no longer beats
    // the file's has one announcement fewer, so the Simulation script has
    // keys enough for every announcement either way.
    const fs::path arcadeKeys = goldenFolder / "arcade/run.keys";
    const fs::path simulationKeys = folder / "simulation.keys";
    writeBytes(simulationKeys, readBytes(goldenFolder / "simulation/run.keys") + "18500 enter\n19000 enter\n");
    // What each saves when alone in its folder.
    auto aloneSaves = [&](const fs::path& keys, const char* untilMs) {
        const fs::path alone = folder / ("alone-" + keys.stem().string());
        EXPECT_EQ(ExitStatusOf(startGame(alone, keys, untilMs)), 0);
        const std::string bytes = readBytes(alone / scoreFileName);
        fs::remove_all(alone);
        return recordsOf(bytes);
    };
    const RecordBook arcade = aloneSaves(arcadeKeys, "20000");
    const RecordBook simulation = aloneSaves(simulationKeys, "25000");
    RecordBook expected = arcade;
    expected.simHighScore = simulation.simHighScore;
    expected.simTrickFlips = simulation.simTrickFlips;
    expected.simTrickName = simulation.simTrickName;
    expected.simTrickPoints = simulation.simTrickPoints;
    expected.simTrickPercent = simulation.simTrickPercent;
    ASSERT_NE(expected, arcade);
    ASSERT_NE(expected, simulation);
    ASSERT_NE(simulation.simHighScore, 0) << "the Simulation round must set a high score too";

    writeBytes(scoreFileName, shippedRecords());
    // What an older game's killed save left: it must not get in the way.
    fs::create_directory("bikehigh.sco.new");
    std::vector<pid_t> games;
    for (int game = 0; game < 16; ++game) {
        games.push_back(game % 2 == 0 ? startGame(folder, arcadeKeys, "20000")
                                      : startGame(folder, simulationKeys, "25000"));
    }
    for (size_t game = 0; game < games.size(); ++game) EXPECT_EQ(ExitStatusOf(games[game]), 0) << "game " << game;

    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(expected));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bikehigh.sco", "bikehigh.sco.lock", "bikehigh.sco.new",
                                              "simulation.keys"}));
}

TEST_F(GamesInOneFolder, PipeForTheRecordsEndsStartUpWithStatusOne) {
    ASSERT_EQ(::mkfifo(scoreFileName, 0644), 0);
    EXPECT_EQ(ExitStatusOf(startGame(folder, goldenFolder / "arcade/run.keys", "20000")), 1);
}

} // namespace
