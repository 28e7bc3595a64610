/*
 * Runs the whole of GameMain in the fixture's folder and checks its exit status together with the
 * logged events, ended once by the time limit and once by an error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "game/app/game_main.h"

namespace {

using MainCycle = GameFolder;

TEST_F(MainCycle, StopsAtTheEndOfItsTimeWithStatusZero) {
    SetUntilForTest(3000);
    EXPECT_EQ(RunUntilEndForTest(GameMain), 0);
    const std::vector<std::string> seen = events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "mode"), seen.end());
}

TEST_F(MainCycle, MissingScoreFileEndsTheProgramWithStatusOne) {
    // Removed before GameMain starts, so the run meets the missing file itself.
    std::filesystem::remove("bikehigh.sco");
    EXPECT_EQ(RunUntilEndForTest(GameMain), 1);
    const std::vector<std::string> seen = events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "error File not found"), seen.end());
}

} // namespace
