// The game-over shatter: the capture of the box and the flights of its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>

#include "game/app/round_end_state.h"
#include "game/gfx/shatter.h"
#include "game/gfx/shatter_state.h"
#include "pc/clock.h"
#include "kit/kit.h"
#include "run_format/key_text.h"
#include "pc/timer.h"
#include "pc/random.h"
#include "support/test_machine.h"
#include "game/app/game_state.h"

namespace {

// A seed whose first two random numbers start a pixel at (150, 275).
uint32_t seedStartingAtCorner() {
    static const uint32_t found = [] {
        for (uint32_t seed = 1;; ++seed) {
            SeedRandom(seed);
            const double r1 = RandomUnit();
            const double r2 = RandomUnit();
            if (std::floor(r1 * 500) == 0 && std::floor(r2 * 125) == 0) return seed;
        }
    }();
    return found;
}

class Shatter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        SetMode800x600();
        roundEnd() = {};
        shatter().gameOverPixels.assign(gameOverPixelsSize, 0);
    }
    // A one-pixel box of colour 15, captured from (0, 0).
    void captureOneWhitePixel() {
        SetPoint(drawReplace, 15, 0, 0);
        captureBox(1, 1, 1, 1);
        SetPoint(drawReplace, 0, 0, 0);
    }
    // A field of colour 5 over the flight area, so that the black trails show.
    void paintField() {
        for (int16_t y = 260; y < 420; ++y) DrawLine(drawReplace, 5, 100, y, 700, y);
    }
};

TEST_F(Shatter, CaptureRunsColumnByColumn) {
    SetPoint(drawReplace, 7, 3, 4);  // column 4, row 5 of the box from (1, 1)
    SetPoint(drawReplace, 9, 0, 11); // last row of the first column
    SetPoint(drawReplace, 11, 71, 0);
    captureBox(1, 1, 72, 12);
    EXPECT_EQ(shatter().gameOverPixels[3 * 12 + 4 + 1], 7);
    EXPECT_EQ(shatter().gameOverPixels[12], 9);
    EXPECT_EQ(shatter().gameOverPixels[71 * 12 + 1], 11);
    EXPECT_EQ(shatter().gameOverPixels[0], 0);
    EXPECT_EQ(shatter().gameOverPixels[865], 0);
}

TEST_F(Shatter, BoxBeyondTheListIsARunTimeErrorNotAnOverrun) {
    // 101 x 100 pixels do not fit indices 1 to 10000; the key answers the report.
    PressKeyForTest(KeyText("x"));
    EXPECT_EQ(RunUntilEndForTest([] { captureBox(1, 1, 101, 100); }), 1);
    PressKeyForTest(KeyText("x"));
    EXPECT_EQ(RunUntilEndForTest([] { shatterText(1, 1, 101, 100, 0, 0, 5); }), 1);
    EXPECT_EQ(shatter().gameOverPixels.size(), static_cast<size_t>(gameOverPixelsSize));
}

TEST(ShatterSteps, RoundedQuotientOfTheLargestDistance) {
    struct Case { double distance; int16_t steps; };
    const Case cases[] = {{249, 50}, {250, 50}, {252, 50}, {253, 51}, {2, 0}, {3, 1}};
    for (const Case& c : cases) EXPECT_EQ(flightSteps(c.distance, 5), c.steps) << c.distance;
}

TEST_F(Shatter, PixelFromTheCornerFliesInFiftyStepsAndBack) {
    captureOneWhitePixel();
    paintField();
    SeedRandom(seedStartingAtCorner());
    // Home (400, 300): distances 250 and 25, so 50 steps of (5, 0.5).
    shatterText(1, 1, 1, 1, 400, 300, 5);
    // Every place of the flight is left black; the pixel ends at its start.
    for (int m = 1; m <= 50; ++m) {
        const auto x = static_cast<int16_t>(150 + 5 * m);
        const auto y = static_cast<int16_t>(std::nearbyint(275 + 0.5 * m));
        EXPECT_EQ(GetPoint(x, y), 0) << "frame " << m;
    }
    EXPECT_EQ(GetPoint(165, 276), 0); // frame 3: 276.5 goes to 276
    EXPECT_EQ(GetPoint(165, 277), 5);
    EXPECT_EQ(GetPoint(400, 301), 5);
    EXPECT_EQ(GetPoint(150, 275), 15);
}

TEST_F(Shatter, StartSharingAColumnOrARowWithHomeIsDrawnAgain) {
    captureOneWhitePixel();
    for (const Point2 home : {Point2{150, 350}, Point2{500, 275}}) {
        ClearPage(0);
        SeedRandom(seedStartingAtCorner());
        shatterText(1, 1, 1, 1, home.x, home.y, 5);
        EXPECT_EQ(GetPoint(150, 275), 0) << home.x;
    }
}

TEST_F(Shatter, NoStepsStillFliesOneStepHome) {
    // Home one pixel off the start on both axes: every distance rounds to 0 steps.
    captureOneWhitePixel();
    paintField();
    SeedRandom(seedStartingAtCorner());
    shatterText(1, 1, 1, 1, 151, 276, 5);
    EXPECT_EQ(GetPoint(151, 276), 0); // it stood at home and left it black
    EXPECT_EQ(GetPoint(150, 275), 15);
    EXPECT_EQ(GetPoint(0, 0), 0);     // no pixel strayed to a position of no number
}

TEST_F(Shatter, HoldOfTwoSecondsIsCutShortByAKeyThatStaysWaiting) {
    DrawText(drawReplace, 15, 0, "GAME OVER", 0, 0);
    captureBox(1, 1, 72, 12);
    DrawText(drawReplace, 0, 0, "GAME OVER", 0, 0);

    SeedRandom(7);
    const int64_t t0 = NowNs();
    const int64_t ticks0 = TimerTicks();
    shatterText(1, 1, 72, 12, 364, 294, 5);
    const int64_t held = NowNs() - t0;
    EXPECT_GE(TimerTicks() - ticks0, 36);
    const std::vector<uint32_t> scattered = ScanOutNowForTest();

    ClearPage(0);
    SeedRandom(7);
    PressKeyForTest(KeyText("x"));
    const int64_t t1 = NowNs();
    shatterText(1, 1, 72, 12, 364, 294, 5);
    const int64_t cut = NowNs() - t1;
    // The same seed: the fly-out ran in full to the same places.
    EXPECT_EQ(ScanOutNowForTest(), scattered);
    EXPECT_EQ(KeysWaitingForTest(), std::vector<KeyText>{KeyText("x")});
    const double flightSeconds = static_cast<double>(cut) / 2 / 1e9;
    const double holdSeconds = static_cast<double>(held - cut) / 1e9;
    std::printf("game-over flight: %.3f s each; hold: %.3f s\n", flightSeconds, holdSeconds);
    EXPECT_GT(holdSeconds, 1.9);
    EXPECT_LT(holdSeconds, 2.1);
    EXPECT_GT(flightSeconds, 0.3);
    EXPECT_LT(flightSeconds, 1.0);
}

} // namespace
