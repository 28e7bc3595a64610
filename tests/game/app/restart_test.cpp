#include <gtest/gtest.h>

#include <string>

#include "game/app/flow_state.h"
#include "game/app/restart.h"
#include "game/app/round_end.h"
#include "game/app/round_end_state.h"
#include "game/app/startup.h"
#include "game/app/title_menu_state.h"
#include "app_fixture.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "game/gfx/shatter_state.h"
#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "game/ride/ride_loop.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts_state.h"
#include "game/app/game_state.h"

namespace {

using Restart = GameFolder;

// The game's part of the machine, compared whole with its value as the
// program is loaded (value-initialised), and each struct by name.
void expectEverythingAtLoadValue() {
    EXPECT_TRUE(game() == GameState{});
    EXPECT_TRUE(flow() == FlowState{}) << "flow";
    EXPECT_TRUE(recordBook() == RecordBook{}) << "recordBook";
    EXPECT_TRUE(ride() == RideState{}) << "ride";
    EXPECT_TRUE(bike() == BikeState{}) << "bike";
    EXPECT_TRUE(titleMenu() == TitleMenuState{}) << "titleMenu";
    EXPECT_TRUE(shatter() == ShatterState{}) << "shatter";
}

// A whole round of Arcade: a boost at 0, the first jump lands level for 40
// points, a gas press in the air of the second puts the bike on its back; the
// crash, the shatter, a key, the new high score announced and saved.
TEST_F(Restart, AfterAPlayedRoundEveryStructIsAsAtLoad) {
    writeScoreBytes("0\r\n500\r\n0\r\n0\r\n\"\"\r\n3\r\n\"Backflips X\"\r\n120\r\n80\r\n");
    SetTimeOfDayForTest(1000);
    ScheduleKeyForTest(300, std::string(1, keyEnter));
    ScheduleKeyForTest(2000, "~"); // counted, and 0 times 1.5 changes no score
    ScheduleKeyForTest(6520, " ");
    ScheduleKeyForTest(15000, "x");
    ScheduleKeyForTest(15500, "x");
    ASSERT_EQ(RunUntilEndForTest([] {
                  startUp();
                  runRide(flow().gameMode);
                  runRoundEnd();
              }),
              -1)
        << ::testing::PrintToString(LogLinesForTest());
    // The round has left its marks in every struct it uses.
    ASSERT_EQ(ride().score, 40);
    ASSERT_EQ(readBytes("bikehigh.sco").substr(0, 9), "40\r\n500\r\n");
    ASSERT_FALSE(recordBook() == RecordBook{});
    ASSERT_FALSE(flow() == FlowState{});
    ASSERT_FALSE(ride() == RideState{});
    ASSERT_FALSE(roundFacts() == RoundFactsState{});
    ASSERT_FALSE(bike() == BikeState{});
    ASSERT_FALSE(titleMenu() == TitleMenuState{});
    ASSERT_FALSE(shatter() == ShatterState{});
    ASSERT_TRUE(scoreFileState().lastSeen.has_value());

    restartProgram();
    expectEverythingAtLoadValue();
}

TEST_F(Restart, SecondRoundReadsTheRecordsTheFirstSaved) {
    SetCommandLineForTest("brixwold");
    PressKeyForTest(std::string(1, keyEnter)); // the title screen's choice: Arcade
    ASSERT_EQ(RunUntilEndForTest(startUp), -1);
    EXPECT_EQ(flow().masterMode, 1);
    // What a round leaves behind, and the save its end makes.
    flow().gameMode = simulationMode;
    ride().score = 777;
    ride().newBestTrick = 1;
    ride().newTrickName = "Backflips X";
    RecordBook saved = recordBook();
    saved.simHighScore = 777;
    saved.simTrickName = "Backflips X";
    saved.simTrickFlips = 2;
    ASSERT_EQ(RunUntilEndForTest([&] { writeScoreFile(saved); }), -1);

    restartProgram();
    expectEverythingAtLoadValue();

    PressKeyForTest(std::string(1, keyEnter));
    ASSERT_EQ(RunUntilEndForTest(startUp), -1);
    EXPECT_EQ(recordBook(), saved);
    EXPECT_EQ(flow().masterMode, 1); // the same command line, read again
    EXPECT_EQ(flow().drawPage, 1);
    EXPECT_EQ(bike().bikeModel.size(), 25u);
    EXPECT_EQ(bike().bikePose.size(), 25u);
}

} // namespace
