// The title screen: its rows, the records panel and the mode menu.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/flow_state.h"
#include "game/app/title_menu_state.h"
#include "game/app/title_rows.h"
#include "game/app/title_screen.h"
#include "game/gfx/bike_model.h"
#include "pc/clock.h"
#include "kit/kit.h"
#include "run_format/key_text.h"
#include "support/test_machine.h"
#include "kit/video_state.h"
#include "game/records/record_book.h"
#include "game/app/game_state.h"

namespace {

// The length is given because these keys begin with a null character, at which a plain C string
// would end.
const KeyText up("\0H", 2);
const KeyText down("\0P", 2);
const KeyText left("\0K", 2);
const KeyText enter(1, keyEnter);
const KeyText esc(1, keyEsc);

// A fresh machine and a fresh round, as start-up leaves them for the title screen.
void freshRound() {
    // The reset comes first, then the mode, then the game's own states. The pose list gets its
    // full length because the menu puts its cross into entries 1 to 4 of it.
    ResetMachineForTest();
    SetMode800x600();
    titleMenu() = {};
    recordBook() = {};
    bike() = {};
    bike().bikePose.assign(pointListSize, Point2{});
}

TEST(TitleRows, RecordsPanelShowsTheBookAsNumberTexts) {
    RecordBook zeros;
    const auto rows = titleRows(zeros);
    // Rows counted from 1 as on the screen.
    const std::vector<std::pair<int, std::string>> expectedZero = {
        {17, " 0"}, {19, " 0"}, {22, "0"}, {23, " 0 Points."}, {25, "0"},
        {26, " 0 Points."}, {27, " 0% of a perfect landing."}};
    // Rows count from 1 and the array from 0, so row 17 is rows[16].
    for (const auto& [row, text] : expectedZero) EXPECT_EQ(rows[row - 1].text, text) << "row " << row;

    RecordBook book;
    book.arcadeHighScore = -5;
    book.simHighScore = 450;
    book.arcadeTrickName = "Backflips X";
    book.arcadeTrickFlips = 3;
    book.arcadeTrickPoints = 120;
    book.simTrickName = "Frontflips X";
    book.simTrickFlips = -2;
    book.simTrickPercent = 86;
    const auto filled = titleRows(book);
    // A number text has a blank in front unless it is negative: 450 gives " 450" and -5 gives
    // "-5". Behind a trick name the blank is dropped, so "Backflips X" and 3 join as "Backflips
    // X3".
    EXPECT_EQ(filled[16].text, "-5");
    EXPECT_EQ(filled[18].text, " 450");
    EXPECT_EQ(filled[21].text, "Backflips X3");
    EXPECT_EQ(filled[22].text, " 120 Points.");
    EXPECT_EQ(filled[24].text, "Frontflips X-2");
    EXPECT_EQ(filled[26].text, " 86% of a perfect landing.");
}

TEST(TitleRows, EveryRowFitsTheScreenAndOurOwnRowsAreOfTheirKind) {
    const auto rows = titleRows(RecordBook{});
    for (size_t k = 0; k < rows.size(); ++k) {
        // Characters are 8 pixels wide, so a row reaches 4 pixels per character to each side of
        // its centre. Ten characters centred on 400 would span 360 to 440.
        const int half = 4 * static_cast<int>(rows[k].text.size());
        EXPECT_GE(rows[k].centreX - half, 0) << "row " << k + 1;
        EXPECT_LE(rows[k].centreX + half, screenWidth) << "row " << k + 1;
        EXPECT_FALSE(rows[k].text.empty()) << "row " << k + 1;
    }
    EXPECT_TRUE(rows[7].text.ends_with("..."));
    // The cast is needed because islower is undefined for negative char values.
    for (char c : rows[8].text) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
    EXPECT_EQ(rows[8].colourCode, 12); // the row that pulses
    EXPECT_NE(rows[10].text.find("2026"), std::string::npos);
    EXPECT_TRUE(rows[27].text.ends_with(":"));
}

// One run of the menu: the keys typed ahead, in order, and the mode that the title screen must
// return for them.
struct MenuCase {
    const char* name;
    std::vector<KeyText> keys;
    int16_t mode;
};

// The menu starts on arcade and both arrows wrap between the two modes, so down twice is back at
// arcade. The left arrow also begins with a null character, so it catches a menu that reacts to
// that first byte alone. The cross turns one degree a pass, which lets the final angle count the
// passes: down then enter ends at 2.
TEST(TitleMenu, KeysChooseTheModeOneKeyAPass) {
    const std::vector<MenuCase> cases = {
        {"enter at once", {enter}, arcadeMode},
        {"down then enter", {down, enter}, simulationMode},
        {"down twice", {down, down, enter}, arcadeMode},
        {"up from arcade", {up, enter}, simulationMode},
        {"other keys change nothing", {KeyText("a"), KeyText(" "), left, KeyText("~"), enter}, arcadeMode},
        {"other keys between arrows", {down, left, KeyText("B"), enter}, simulationMode},
    };
    for (const MenuCase& c : cases) {
        freshRound();
        // Typed before the menu starts: the menu does not empty the keyboard.
        for (const KeyText& key : c.keys) PressKeyForTest(key);
        EXPECT_EQ(runTitleScreen(), c.mode) << c.name;
        // Every key waiting was taken by a pass of its own.
        EXPECT_EQ(titleMenu().pointerAngle, static_cast<int16_t>(c.keys.size())) << c.name;
        const Point2 expectedBall = c.mode == arcadeMode ? arcadeBallPlace : simulationBallPlace;
        EXPECT_EQ(titleMenu().menuBall, expectedBall) << c.name;
    }
}

// After one down, the white disc must be at the simulation place and the arcade place must be
// black again.
TEST(TitleMenu, BallIsMovedNotCopied) {
    freshRound();
    PressKeyForTest(down);
    PressKeyForTest(enter);
    runTitleScreen();
    // The top of each disc: away from the cross's diagonals.
    EXPECT_EQ(GetPoint(simulationBallPlace.x, simulationBallPlace.y - 5), 15);
    EXPECT_EQ(GetPoint(arcadeBallPlace.x, arcadeBallPlace.y - 5), 0);
}

TEST(TitleMenu, EscEndsTheProgramWithStatusZero) {
    // The second case leaves enter waiting behind Esc. If the menu went on to it, the title screen
    // would return and the result would be -1 instead of 0.
    for (const auto& keys : {std::vector<KeyText>{esc}, std::vector<KeyText>{down, esc, enter}}) {
        freshRound();
        for (const KeyText& key : keys) PressKeyForTest(key);
        EXPECT_EQ(RunUntilEndForTest([] { runTitleScreen(); }), 0);
    }
}

TEST(TitleMenu, RowsAreDrawnOnThePage) {
    freshRound();
    PressKeyForTest(enter);
    runTitleScreen();
    // Row 1 is a white bar centred on 400: its first cell starts at x 312.
    EXPECT_EQ(GetPoint(312, 0), 15);
    EXPECT_EQ(GetPoint(311, 0), 0);
}

TEST(TitleMenu, FirstPassDrawsTheCrossAtOneDegree) {
    freshRound();
    setUpMenu();
    runMenuPass();
    EXPECT_EQ(titleMenu().pointerAngle, 1);
    // Placed by the ball's centre, then turned by 1 degree about it.
    Point2 expected[4];
    // The shape's points count from 1, hence the address of entry 1. The turn then works in place,
    // with expected as both source and target.
    TranslatePoints(4, 332, 105, &titleMenu().pointerShape[1], expected);
    RotatePoints(4, 332, 105, 1, expected, expected);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bike().bikePose[static_cast<size_t>(k + 1)], expected[k]) << k;
    // The lines ends are lit; the removal of the first pass cancelled itself at (0, 0).
    EXPECT_EQ(GetPoint(expected[0].x, expected[0].y), 15);
    EXPECT_EQ(GetPoint(expected[3].x, expected[3].y), 15);
    EXPECT_EQ(GetPoint(0, 0), 0);
}

// Follows the red of entry 12 through its rise, its turn at the top and more than one full period
// of the fall.
TEST(TitleMenu, PulseOfEntryTwelveIsASawtoothOf640Passes) {
    freshRound();
    setUpMenu();
    // The step is 0.1f widened to double, slightly more than 0.1, and this decides the ties. After
    // 625 steps the level is about 62.5000009, which rounds to 63, while an exact 62.5 would round
    // to 62.
    EXPECT_EQ(titleMenu().pulseStep, static_cast<double>(0.1f));
    // One extra entry lets the index be the pass number; entry 0 is unused.
    std::vector<int> red(1 + 3000);
    for (int pass = 1; pass <= 3000; ++pass) {
        runMenuPass();
        red[static_cast<size_t>(pass)] = video().dac[12].red;
        EXPECT_EQ(video().dac[12].green, 0);
        EXPECT_EQ(video().dac[12].blue, 0);
    }
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[625], 62);
    for (int pass = 626; pass <= 636; ++pass) EXPECT_EQ(red[static_cast<size_t>(pass)], 63) << pass;
    EXPECT_EQ(red[637], 62);
    EXPECT_EQ(red[640], 62);
    // The fall: nine passes of 0, then back to 63, and then every 640 passes alike.
    int firstZero = 0;
    // The search stops at the first black pass after the peak. If there is none, firstZero stays 0
    // and the assertion below ends the test before it is used as an index.
    for (int pass = 637; pass <= 3000 && firstZero == 0; ++pass)
        if (red[static_cast<size_t>(pass)] == 0) firstZero = pass;
    ASSERT_GT(firstZero, 0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(red[static_cast<size_t>(firstZero + k)], 0) << k;
    EXPECT_EQ(red[static_cast<size_t>(firstZero + 9)], 63);
    for (int pass = firstZero + 9; pass + 640 <= 3000; ++pass)
        EXPECT_EQ(red[static_cast<size_t>(pass)], red[static_cast<size_t>(pass + 640)]) << pass;
}

// The level is rounded to the nearest whole number, ties to even, and its low eight bits are kept.
// So 62.5 gives 62, -64.4 becomes -64 and gives 192, and 70000 leaves 112 after 273 times 256. The
// tie -123456789.5 goes to -123456790, which gives 234.
TEST(TitleMenu, PulseRedKeepsTheLowBitsAtAnyLevel) {
    struct Case { double level; int red; };
    const Case cases[] = {{0.0, 0},         {62.5, 62},  {63.0000009, 63}, {-0.5, 0},
                          {-1.0, 255},      {-64.4, 192}, {70000.0, 112},  {-1e300, 0},
                          {1e300, 0},       {-123456789.5, 234}};
    for (const Case& c : cases) EXPECT_EQ(pulseRed(c.level), c.red) << c.level;
}

TEST(TitleMenu, PassTakesAboutThreeMilliseconds) {
    freshRound();
    setUpMenu();
    const int64_t start = NowNs();
    for (int pass = 0; pass < 361; ++pass) runMenuPass();
    // Nanoseconds over 1e6 are milliseconds, averaged over the 361 passes. The printed 626 is the
    // pass at which the pulse first reaches 63; at 3 ms a pass that takes about 1.9 s.
    const double passMs = static_cast<double>(NowNs() - start) / 1e6 / 361;
    std::printf("title-menu pass: %.3f ms; one turn of the cross: %.3f s; black to full red: %.3f s\n",
                passMs, passMs * 361 / 1000, passMs * 626 / 1000);
    EXPECT_GT(passMs, 2.0);
    EXPECT_LT(passMs, 4.0);
}

} // namespace
