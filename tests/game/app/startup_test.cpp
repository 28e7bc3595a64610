/*
 * Checks start-up at two levels. The StartUp cases run prepareRound directly and read the state,
 * events and pixels it leaves, while the HeadlessStartUp cases run the whole program through
 * RunGameForTest and judge its exit status, log, error output and a saved picture. Both levels
 * cover the greeting and the missing score file. Expected greeting pixels come from the kit's own
 * DrawText and are taken before the run they are compared with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "game/app/flow_state.h"
#include "game/app/startup.h"
#include "app_fixture.h"
#include "game/gfx/bike_model.h"
#include "kit/kit.h"
#include "pc/random.h"
#include "kit/video_state.h"
#include "game/records/record_book.h"
#include "game/app/game_state.h"

namespace {

using StartUp = GameFolder;
using Pixel = std::pair<int, int>;

// Gathers the matches as (x, y) pairs, so two pages compare equal only when exactly the same
// pixels have the colour. The set sorts by x and then y, which makes begin() the leftmost match.
std::set<Pixel> lit(int page, int colour) {
    std::set<Pixel> found;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            if (PageMemory(page)[y * screenWidth + x] == colour) found.insert({x, y});
    return found;
}

TEST_F(StartUp, PreparesTheRoundFromTheScoreFile) {
    writeScoreBytes("450\r\n380\r\n3\r\n120\r\n\"Backflips X\"\r\n2\r\n\"Frontflips X\"\r\n95\r\n86\r\n");
    // A result of -1 means prepareRound returned normally; an end of the program gives its exit
    // status instead, as the 1 for a missing file below.
    ASSERT_EQ(RunUntilEndForTest(prepareRound), -1);
    EXPECT_EQ(recordBook(), (RecordBook{450, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86}));
    EXPECT_EQ(bike().bikePose, PointList(25));
    EXPECT_EQ(bike().bikeModel, PointList(25));
    // Drawing starts on page 1 while page 0 is on show.
    EXPECT_EQ(flow().drawPage, 1);
    EXPECT_EQ(flow().showPage, 0);
    EXPECT_EQ(flow().masterMode, 0);
    EXPECT_EQ(flow().frameDelay, 0);
    const std::vector<std::string> seen = events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "mode"), seen.end());
}

TEST_F(StartUp, MissingScoreFileStopsAfterTheModeIsSet) {
    std::filesystem::remove("bikehigh.sco");
    EXPECT_EQ(RunUntilEndForTest(prepareRound), 1);
    const std::vector<std::string> seen = events();
    const auto mode = std::find(seen.begin(), seen.end(), "mode");
    const auto error = std::find(seen.begin(), seen.end(), "error File not found");
    ASSERT_NE(error, seen.end());
    // This also proves that the mode was set: without that event, mode would be end(), which is
    // not before error.
    EXPECT_LT(mode, error);
}

TEST_F(StartUp, MasterGreetingDissolvesInCentredAtTheTop) {
    // Where the kit puts the greeting's glyphs when drawn whole at (317, 51):
    // the first character goes to x = 400 - 92 + 8 and lands one pixel right and down.
    DrawText(drawReplace, 10, 0, "WELCOME MASTER GORVANE.", 317, 51);
    const std::set<Pixel> expected = lit(0, 10);
    ASSERT_FALSE(expected.empty());

    ResetMachineForTest();
    // The whole-program test below passes the same word with a capital, so its case does not
    // matter.
    SetCommandLineForTest("brixwold");
    ASSERT_EQ(RunUntilEndForTest(prepareRound), -1);
    EXPECT_EQ(flow().masterMode, 1);
    EXPECT_EQ(lit(0, 10), expected);
    // It shows on the scanned-out picture: lit pixels in the greeting, black around it.
    const std::vector<uint32_t> picture = ScanOutNowForTest();
    const Pixel first = *expected.begin();
    EXPECT_NE(picture[static_cast<size_t>(first.second * screenWidth + first.first)], 0u);
    EXPECT_EQ(picture[static_cast<size_t>(40 * screenWidth + 400)], 0u);
}

// Whole hundredths become the seed, so 1.23 s gives 123. Negative and NaN times must give 0,
// because converting such a double straight to an unsigned integer is undefined.
TEST_F(StartUp, SeedKeepsTheHundredthsOfASecond) {
    EXPECT_EQ(seedFromTimeOfDay(0), 0u);
    EXPECT_EQ(seedFromTimeOfDay(1.23), 123u);
    EXPECT_EQ(seedFromTimeOfDay(86399.99), 8639999u);
    EXPECT_EQ(seedFromTimeOfDay(-1), 0u);
    EXPECT_EQ(seedFromTimeOfDay(std::nan("")), 0u);

    auto firstRandomAt = [](double seconds) {
        // The reset keeps one call's generator state out of the next, so that only the time of day
        // can make the numbers differ.
        ResetMachineForTest();
        SetTimeOfDayForTest(seconds);
        RunUntilEndForTest(prepareRound);
        return RandomUnit();
    };
    EXPECT_EQ(firstRandomAt(3600.25), firstRandomAt(3600.25));
    EXPECT_NE(firstRandomAt(3600.25), firstRandomAt(3600.26));
}

} // namespace

#include "support/png_pixels.h"
#include "support/test_machine.h"

namespace {

using HeadlessStartUp = GameFolder;

TEST_F(HeadlessStartUp, MasterGreetingShowsCentredOnTheShot) {
    // The picture of the greeting alone, drawn whole where its characters land.
    SetMode800x600();
    DrawText(drawReplace, 10, 0, "WELCOME MASTER GORVANE.", 317, 51);
    const std::vector<uint32_t> expected = ScanOutNowForTest();

    const std::string shot = (folder / "greeting.png").string();
    ASSERT_EQ(RunGameForTest({"--headless", "--dir", folder.string(), "--shot", "19000:" + shot, "--until", "20000",
                          "Brixwold"}),
              0);
    const std::vector<uint32_t> picture = readPng(shot).pixels;
    ASSERT_EQ(picture.size(), expected.size());
    int greetingPixels = 0;
    // Only a box around the greeting is compared, as expected holds nothing but the text. Its 23
    // characters of 8 pixels span 184, from about x 317 to 501, inside 300 to 519.
    for (int y = 40; y < 80; ++y) {
        for (int x = 300; x < 520; ++x) {
            const size_t at = static_cast<size_t>(y) * screenWidth + static_cast<size_t>(x);
            EXPECT_EQ(picture[at], expected[at]) << x << ", " << y;
            greetingPixels += expected[at] != 0;
        }
    }
    // Guards against two blank boxes passing as equal.
    EXPECT_GT(greetingPixels, 200);
}

TEST_F(HeadlessStartUp, MissingScoreFileStopsWithFileNotFound) {
    std::filesystem::remove("bikehigh.sco");
    const std::string log = (folder / "run.log").string();
    ::testing::internal::CaptureStderr();
    const int status = RunGameForTest({"--headless", "--log", log, "--until", "5000"});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("File not found"), std::string::npos) << errors;
    const std::string events = readBytes(log);
    // The blank before and the line end after match a whole event following its time. If it is
    // absent, find gives npos, the largest size_t, and the comparison below fails.
    const size_t mode = events.find(" mode\n");
    const size_t error = events.find(" error File not found\n");
    ASSERT_NE(error, std::string::npos) << events;
    EXPECT_LT(mode, error) << events;
}

} // namespace
