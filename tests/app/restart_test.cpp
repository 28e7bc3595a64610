/*
 * Checks that a restart inside one process behaves like a new start. The test plays a start-up,
 * dirties the flow, ride, bike and record state, saves records to the score file and restarts. The
 * state must then be back at its load values, and a second start-up must find the saved records in
 * the file. The fixture supplies the folder and the file.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/flow_state.h"
#include "app/restart.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "gfx/bike_model.h"
#include "records/record_book.h"
#include "records/score_file.h"
#include "ride/ride_state.h"

namespace {

using Restart = GameFolder;

void expectEverythingAtLoadValue() {
    EXPECT_EQ(flow.gameMode, 0);
    EXPECT_EQ(flow.masterMode, 0);
    EXPECT_EQ(flow.frameDelay, 0);
    EXPECT_EQ(flow.drawPage, 0);
    EXPECT_EQ(flow.showPage, 0);
    EXPECT_TRUE(flow.commandLine.empty());
    EXPECT_EQ(recordBook, RecordBook{});
    EXPECT_EQ(ride.score, 0);
    EXPECT_EQ(ride.speed, 0);
    EXPECT_EQ(ride.climb, 0);
    EXPECT_EQ(ride.newBestTrick, 0);
    EXPECT_TRUE(ride.newTrickName.empty());
    EXPECT_TRUE(ride.frameKey.empty());
    EXPECT_TRUE(bike.bikeModel.empty());
    EXPECT_TRUE(bike.bikePose.empty());
    EXPECT_EQ(bike.crashPaletteOn, 0);
}

TEST_F(Restart, SecondRoundReadsTheRecordsTheFirstSaved) {
    SetCommandLineForTest("brixwold");
    PressKeyForTest(std::string(1, keyEnter)); // the title screen's choice: Arcade
    ASSERT_EQ(RunUntilEndForTest(startUp), -1);
    EXPECT_EQ(flow.masterMode, 1);
    // What a round leaves behind, and the save its end makes.
    flow.gameMode = simulationMode;
    ride.score = 777;
    ride.speed = 12.5f;
    ride.climb = -2;
    ride.newBestTrick = 1;
    ride.newTrickName = "Backflips X";
    ride.frameKey = " ";
    bike.crashPaletteOn = 1;
    // The records are changed in a copy, so recordBook itself never holds them before the restart;
    // they can come back only through the file.
    RecordBook saved = recordBook;
    saved.simHighScore = 777;
    saved.simTrickName = "Backflips X";
    saved.simTrickFlips = 2;
    ASSERT_EQ(RunUntilEndForTest([&] { writeScoreFile(saved); }), -1);

    restartProgram();
    expectEverythingAtLoadValue();

    // The restart emptied flow.commandLine, yet the machine still holds the command line, so only
    // the key has to be given again.
    PressKeyForTest(std::string(1, keyEnter));
    ASSERT_EQ(RunUntilEndForTest(startUp), -1);
    EXPECT_EQ(recordBook, saved);
    EXPECT_EQ(flow.masterMode, 1); // the same command line, read again
    EXPECT_EQ(flow.drawPage, 1);
    EXPECT_EQ(bike.bikeModel.size(), 25u);
    EXPECT_EQ(bike.bikePose.size(), 25u);
}

} // namespace
