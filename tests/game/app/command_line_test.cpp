/*
 * Sets a command line on the test machine, runs readCommandLine and checks what it leaves in the
 * flow state: master mode, frame delay and the text itself, with the greeting's pixels as a
 * further sign of master mode. Numbers beyond sixteen bits must stop the run with an error. The
 * last tests call the word, delay and greeting position functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/app/command_line.h"
#include "game/app/flow_state.h"
#include "game/app/master_greeting.h"
#include "app_fixture.h"
#include "kit/video_state.h"
#include "game/app/game_state.h"

namespace {

using CommandLine = GameFolder;

// Pixels of the greeting's colour on the drawing page, in the greeting's rows.
int greetingPixels() {
    int count = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 0; x < 800; ++x) count += PageMemory(video().drawPage)[y * 800 + x] == 10;
    return count;
}

TEST_F(CommandLine, GivesMasterModeOrAFrameDelay) {
    struct Case {
        const char* given;
        int16_t masterMode;
        int16_t frameDelay;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -32768.5 gives -32768,
    // still in range.
    const Case cases[] = {
        {"", 0, 0},          {"BRIXWOLD", 1, 0}, {"brixwold9", 1, 0}, {"Brixwold --fast", 1, 0},
        {" 2", 0, 2},        {"3", 0, 3},        {"0", 0, 0},         {"0.4", 0, 0},
        {"0.6", 0, 1},       {"2.5", 0, 2},      {"3.5", 0, 4},       {"-2", 0, -2},
        {"FAST", 0, 0},      {"BRIXWOL", 0, 0},  {"1e2", 0, 100},     {"-32768.5", 0, -32768},
    };
    for (const Case& c : cases) {
        // Without a fresh machine the greeting drawn for one case would be counted in the next.
        ResetMachineForTest();
        restartProgram();
        SetCommandLineForTest(c.given);
        // -1 means that the routine returned by itself; an error stop gives 1.
        EXPECT_EQ(RunUntilEndForTest(readCommandLine), -1) << c.given;
        EXPECT_EQ(flow().masterMode, c.masterMode) << c.given;
        EXPECT_EQ(flow().frameDelay, c.frameDelay) << c.given;
        EXPECT_EQ(greetingPixels() > 0, c.masterMode == 1) << c.given;
    }
}

TEST_F(CommandLine, KeepsTheTextAsReceived) {
    SetCommandLineForTest("  brixwold 7  ");
    RunUntilEndForTest(readCommandLine);
    // Leading blanks go and letters become capitals, but trailing blanks stay.
    EXPECT_EQ(flow().commandLine, "BRIXWOLD 7  ");
}

TEST_F(CommandLine, NumberOutsideSixteenBitsIsAnOverflow) {
    // 32767.5 rounds to the even 32768 and so is just out of range.
    for (const char* given : {"32768", "-32769", "32767.5", "1e10", "1e999"}) {
        ResetMachineForTest();
        SetCommandLineForTest(given);
        EXPECT_EQ(RunUntilEndForTest(readCommandLine), 1) << given;
        const std::vector<std::string> seen = events();
        EXPECT_NE(std::find(seen.begin(), seen.end(), "error Overflow"), seen.end()) << given;
    }
}

TEST(MasterWord, IsRecognisedInAnyCaseAtTheStartOnly) {
    EXPECT_TRUE(beginsWithMasterWord("brixwold"));
    EXPECT_TRUE(beginsWithMasterWord("Brixwold"));
    EXPECT_TRUE(beginsWithMasterWord("BrIxWoLd2"));
    EXPECT_FALSE(beginsWithMasterWord("brixwol"));
    EXPECT_FALSE(beginsWithMasterWord("xbrixwold"));
    EXPECT_FALSE(beginsWithMasterWord("brix wold"));
    EXPECT_EQ(frameDelayOf(" 2"), 2);
}

TEST(MasterGreeting, CharactersStepEightPixelsFromTheCentre) {
    // 23 characters: 400 - 92 + 8 i.
    EXPECT_EQ(masterGreeting.size(), 23u);
    // 92 is half of 23 times 8, and i counts from 1: 308 + 8 is 316, 308 + 184 is 492.
    EXPECT_EQ(masterGreetingX(1), 316);
    EXPECT_EQ(masterGreetingX(23), 492);
}

} // namespace
