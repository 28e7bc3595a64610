// The flame ramp and the fire filter that burns the crashed bike.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "pc/clock.h"
#include "pc/machine_profile.h"
#include "kit/kit.h"
#include "support/test_machine.h"
#include "kit/video_state.h"
#include "game/app/game_state.h"

namespace {

// One pass over the window as burnBike runs it, with a chosen bias.
void flamePass(int16_t bias) {
    crashFlames().flameBias = bias;
    for (int16_t row = 525; row <= 600; ++row) flameRow(row, 160, 230);
}

// The area is wider than the burnt one, so stray pixels beside or above it show up too.
std::vector<uint8_t> windowPixels() {
    std::vector<uint8_t> pixels;
    for (int16_t y = 520; y < 600; ++y)
        for (int16_t x = 150; x < 240; ++x) pixels.push_back(static_cast<uint8_t>(GetPoint(x, y)));
    return pixels;
}

class CrashFlames : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        SetMode800x600();
        crashFlames() = {};
        bike() = {};
    }
};

TEST_F(CrashFlames, PaletteRampLeavesTheLowColoursAlone) {
    setCrashPalette();
    struct Entry { int index; DacColour colour; };
    const Entry entries[] = {{17, {2, 0, 0}},     {46, {60, 0, 0}},    {47, {60, 2, 0}},
                             {77, {60, 62, 0}},   {78, {60, 60, 2}},   {108, {60, 60, 62}},
                             {109, {60, 60, 60}}, {250, {60, 60, 60}}, {255, {60, 60, 60}}};
    for (const Entry& e : entries) EXPECT_EQ(video().dac[static_cast<size_t>(e.index)], e.colour) << e.index;
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(video().dac[static_cast<size_t>(i)], DefaultPalette()[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(bike().crashPaletteOn, 1);
}

TEST_F(CrashFlames, LonePixelSpreadsUpAndToTheRight) {
    SetPoint(drawReplace, 250, 200, 560);
    flamePass(0);
    EXPECT_EQ(GetPoint(200, 559), 83); // 250 / 3 = 83.3
    EXPECT_EQ(GetPoint(201, 559), 28); // 83 / 3 = 27.7: its left neighbour is new already
    EXPECT_EQ(GetPoint(199, 560), 83);
    EXPECT_EQ(GetPoint(200, 560), 28); // its left neighbour is now 83
    int lit = 0;
    // The count stops at four because the next average along the row, 28 / 3, is about 9 and is
    // not written.
    for (uint8_t p : windowPixels()) lit += p != 0;
    EXPECT_EQ(lit, 4);
}

TEST_F(CrashFlames, BlackWindowAndGroundNeverIgnite) {
    flamePass(0);
    EXPECT_EQ(windowPixels(), std::vector<uint8_t>(90 * 80, 0));
    // A white ground line is too weak to burn: the row above it averages 15 / 3 = 5, and the line
    // itself 30 / 3 = 10.
    DrawLine(drawReplace, 15, 0, 570, 799, 570);
    const std::vector<uint8_t> ground = windowPixels();
    flamePass(0);
    EXPECT_EQ(windowPixels(), ground);
}

TEST_F(CrashFlames, BiasCoolsTheAverageAndFifteenIsNeverWritten) {
    struct Case { int16_t bias; int expected; };
    const Case cases[] = {{0, 17}, {1, 16}, {2, 5}}; // 17 - 2 = 15 is not written
    for (const Case& c : cases) {
        SetPoint(drawReplace, 17, 199, 560);
        SetPoint(drawReplace, 17, 201, 560);
        SetPoint(drawReplace, 17, 200, 561);
        SetPoint(drawReplace, 5, 200, 560); // never read: only overwritten
        crashFlames().flameBias = c.bias;
        flameRow(560, 199, 201); // strictly between: x 200 alone
        EXPECT_EQ(GetPoint(200, 560), c.expected) << "bias " << c.bias;
        EXPECT_EQ(GetPoint(199, 560), 17);
        EXPECT_EQ(GetPoint(201, 560), 17);
    }
}

TEST_F(CrashFlames, BurnRisesFromTheBikeWithinTheWindow) {
    setCrashPalette();
    DrawLine(drawReplace, 250, 175, 565, 225, 565);
    const int64_t start = NowNs();
    burnBike();
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    std::printf("45 flame passes: %.3f s\n", seconds);
    EXPECT_GE(crashFlames().flameBias, 0);
    EXPECT_LE(crashFlames().flameBias, 2);
    // Colour has risen above the bike, and nothing outside the window was touched.
    int highest = 600;
    for (int16_t y = 599; y >= 525; --y)
        if (GetPoint(200, y) > 15) highest = y;
    std::printf("flames reach row %d\n", highest);
    EXPECT_LT(highest, 565);
    for (int16_t y = 520; y < 600; ++y) {
        EXPECT_EQ(GetPoint(160, y), 0) << y;
        EXPECT_EQ(GetPoint(230, y), 0) << y;
    }
    for (int16_t x = 150; x < 240; ++x) EXPECT_EQ(GetPoint(x, 524), 0) << x;
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 5.0);
}

// The filter as plain calls of the kit, one pixel after another: what a
// row done in one batch must match, pixels, time and refreshes alike.
void flameRowCallByCall(int16_t row, int16_t fromX, int16_t toX) {
    for (int x = fromX + 1; x <= toX - 1; ++x) {
        const int16_t px = static_cast<int16_t>(x);
        const int left = GetPoint(static_cast<int16_t>(x - 1), row);
        const int right = GetPoint(static_cast<int16_t>(x + 1), row);
        const int below = GetPoint(px, static_cast<int16_t>(row + 1));
        const int v = (left + right + below + 1) / 3 - crashFlames().flameBias;
        if (v >= 16) SetPoint(drawReplace, static_cast<int16_t>(v), px, row);
    }
}

struct RowOutcome {
    std::vector<uint8_t> memory;
    int64_t ns = 0;
    int64_t refreshes = 0;
    bool operator==(const RowOutcome&) const = default;
};

// One row filtered on seeded colours, the clock nsBeforeRefresh short of a
// refresh. The row below is coloured, but the row itself only on its left:
// a write on its right that the filter did not mark would outlive the clear
// after it. A row that reads under the screen has seeded bytes there (written
// from outside the kit's drawing, so its page is then cleared whole).
RowOutcome filterOnce(void (*filter)(int16_t, int16_t, int16_t), int16_t row, int16_t fromX, int16_t toX,
                      int16_t bias, int64_t nsBeforeRefresh) {
    ResetMachineForTest();
    SetMode800x600();
    SetDrawPage(1);
    ClearPage(0);
    std::mt19937 colours(static_cast<unsigned>(row * 7 + fromX));
    if (row + 1 >= screenHeight) {
        for (int i = screenWidth * screenHeight; i < pageBytes; ++i)
            video().memory[size_t{pageBytes} + static_cast<size_t>(i)] = static_cast<uint8_t>(colours());
    }
    for (int x = 0; x < screenWidth; ++x) {
        SetPoint(drawReplace, static_cast<int16_t>(colours() % 256), x, static_cast<int16_t>(row + 1));
        if (x < (fromX + toX) / 2) SetPoint(drawReplace, static_cast<int16_t>(colours() % 256), x, row);
    }
    AdvanceClock(RefreshNs(RefreshesPassedForTest() + 2) - nsBeforeRefresh - NowNs());
    crashFlames().flameBias = bias;
    const int64_t start = NowNs(), refreshes = RefreshesPassedForTest();
    filter(row, fromX, toX);
    RowOutcome outcome{{}, NowNs() - start, RefreshesPassedForTest() - refreshes};
    ClearPage(0); // what a clear leaves shows a write the marks missed
    outcome.memory.assign(video().memory.begin(), video().memory.end());
    return outcome;
}

TEST_F(CrashFlames, RowsInOneBatchMatchTheCallsOneByOne) {
    struct Case { const char* name; int16_t row, fromX, toX; };
    const Case cases[] = {
        {"the bike's window", 560, 160, 230},  {"the last row reads below the screen", 599, 160, 230},
        {"row 600 writes nothing", 600, 160, 230}, {"the left edge reads the row above's end", 300, -1, 40},
        {"the right edge reads the next row's start", 300, 760, 800}, {"no pixel between", 300, 10, 11},
        {"the top row", 0, 100, 170},
    };
    // Far from a refresh the row fits in a batch; just short of one it does not.
    const int64_t gaps[] = {10'000'000, 300'000, 1};
    for (const Case& c : cases) {
        for (const int64_t gap : gaps) {
            for (int16_t bias = 0; bias <= 2; ++bias) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(gap) + " ns short of a refresh, bias " +
                             std::to_string(bias));
                const RowOutcome expected = filterOnce(flameRowCallByCall, c.row, c.fromX, c.toX, bias, gap);
                const RowOutcome got = filterOnce(flameRow, c.row, c.fromX, c.toX, bias, gap);
                EXPECT_EQ(got.ns, expected.ns);
                EXPECT_EQ(got.refreshes, expected.refreshes);
                EXPECT_TRUE(got.memory == expected.memory);
            }
        }
    }
}

} // namespace
