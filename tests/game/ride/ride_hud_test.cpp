// The ride's text lines, each compared with the same texts drawn by hand.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/gfx/text.h"
#include "kit/kit.h"
#include "kit/video_state.h"
#include "game/ride/ride_hud.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// Compares the ride's text lines pixel by pixel with the same texts drawn directly. Each case sets
// up the ride state, then expectHud lets drawRideHud fill page 1 and draws the expected list on
// page 0. Both pages start cleared, so a missing line, a wrong position or a stray extra text
// makes them differ. The last test checks single pixels instead, as two pages drawn by the same
// text routine could share a mistake.
constexpr int16_t plainText = 99; // the high score line, drawn without centring

struct Text {
    int16_t code;
    std::string text;
    int16_t x, y;
};

std::vector<uint8_t> page(int n) {
    const uint8_t* memory = PageMemory(n);
    return {memory, memory + screenWidth * screenHeight};
}

class RideHud : public RideFixture {
protected:
    // The HUD on page 1; the expected texts, in this order, on page 0.
    void expectHud(const std::vector<Text>& expected, const std::string& what) {
        SetDrawPage(1);
        ClearPage(0);
        drawRideHud();
        SetDrawPage(0);
        ClearPage(0);
        // The order of the list matters where texts share a place, because a later one is drawn
        // over an earlier one.
        for (const Text& t : expected) {
            if (t.code == plainText)
                DrawText(drawReplace, 14, 0, t.text, t.x, t.y);
            else
                drawCentredText(t.code, t.text, t.x, t.y);
        }
        EXPECT_TRUE(page(0) == page(1)) << what;
    }
};

struct HudCase {
    const char* what;
    int16_t mode;
    std::function<void()> state;
    std::vector<Text> expected;
};

TEST_F(RideHud, LinesForEachPhaseOfAJump) {
    // A number that is not negative has a space where the minus sign would stand, hence "Score: 0"
    // beside "Score:-150".
    const HudCase cases[] = {
        {"on the ground, score 0", arcadeMode, [] {},
         {{10, "Score: 0", 400, 0}, {plainText, "High Score: 250", 0, 0}}},
        {"negative score", arcadeMode, [] { ride().score = -150; },
         {{10, "Score:-150", 400, 0}, {plainText, "High Score: 250", 0, 0}}},
        {"simulation's own high score", simulationMode, [] { ride().score = 7; },
         {{10, "Score: 7", 400, 0}, {plainText, "High Score:-20", 0, 0}}},
        {"in the air", arcadeMode,
         [] {
             // Running values are set without a landing percentage, which selects the lines for a
             // jump still in progress.
             ride().trickPoints = 12;
             ride().frontFlips = 1;
             ride().backFlips = 2;
         },
         {{10, "Score: 0", 400, 0},
          {-1, "Trick: 12", 400, 587},
          {15, "Frontflip X1", 200, 587},
          {15, "Backflip X2", 600, 587},
          {plainText, "High Score: 250", 0, 0}}},
        {"arcade landing", arcadeMode,
         [] {
             ride().score = 40;
             ride().landingPoints = 40;
             ride().landingPercent = 100;
             ride().landedFrontFlips = 2;
             ride().landedBackFlips = 1;
         },
         {{10, "Score: 40", 400, 0},
          {15, "Trick: 40", 400, 587},
          {15, "Frontflip X2", 200, 587},
          {15, "Backflip X1", 600, 587},
          {plainText, "High Score: 250", 0, 0}}},
        {"simulation landing at 100 %", simulationMode,
         [] {
             // In simulation the flip counts move to 600 and 400. The message for a perfect
             // landing is centred on 400 too and comes last, so it covers the back flip line.
             ride().landingPoints = 40;
             ride().landingPercent = 100;
             ride().landedFrontFlips = 1;
             ride().landedBackFlips = 3;
         },
         {{10, "Score: 0", 400, 0},
          {15, "Frontflip X1", 600, 587},
          {15, "Backflip X3", 400, 587},
          {plainText, "High Score:-20", 0, 0},
          {-1, "Nice Landing!  40 Points!", 400, 587}}},
        {"simulation landing below 100 %", simulationMode,
         [] {
             // Below 100 percent the centre stays free, and percentage and points stand to its
             // right and left.
             ride().landingPoints = 38;
             ride().landingPercent = 96;
         },
         {{10, "Score: 0", 400, 0},
          {plainText, "High Score:-20", 0, 0},
          {15, "96% landing.", 600, 587},
          {10, " 38 points earned.", 200, 587}}},
        {"after a missed trick", arcadeMode, [] { ride().score = -150; },
         {{10, "Score:-150", 400, 0}, {plainText, "High Score: 250", 0, 0}}},
    };
    for (const HudCase& c : cases) {
        SetUp();
        // The two high scores differ, so a line taken from the wrong mode's record would show.
        recordBook().arcadeHighScore = 250;
        recordBook().simHighScore = -20;
        flow().gameMode = c.mode;
        // The state goes in after SetUp, which would otherwise wipe it.
        c.state();
        expectHud(c.expected, c.what);
    }
}

// "Trick: 12" has nine characters of 8 pixels, 72 in all. Centred on 400 they cover columns 364 to
// 435, so the pixels just outside must still be 0.
TEST_F(RideHud, RunningTrickValueSitsInAWhiteBar) {
    ride().trickPoints = 12;
    SetDrawPage(1);
    ClearPage(0);
    drawRideHud();
    const uint8_t* memory = PageMemory(1);
    const auto at = [&](int x, int y) { return memory[y * screenWidth + x]; };
    EXPECT_EQ(at(363, 587), 0);
    EXPECT_EQ(at(364, 587), 15);
    EXPECT_EQ(at(435, 587), 15);
    EXPECT_EQ(at(436, 587), 0);
}

} // namespace
