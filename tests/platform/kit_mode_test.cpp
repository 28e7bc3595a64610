// The mode, the pages, single pixels, the draw modes and what operations cost.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/kit.h"
#include "platform/machine_profile.h"
#include "platform/video_state.h"

namespace {

// Exercises the kit's mode, page, pixel and drawing calls and checks them against the global video
// state, reading and writing its memory directly so that a fault in GetPoint cannot hide one in
// SetPoint. Each test starts from a fresh mode set, which blanks both pages and selects page 0;
// the expected zeros rely on that. The clock is not reset, so the cost tests compare differences
// of NowNs.
class KitMode : public ::testing::Test {
protected:
    void SetUp() override { SetMode800x600(); }
    // Does no bounds check: x and y must lie within the page, or the read lands in a neighbouring
    // row or page.
    static uint8_t At(int page, int x, int y) { return video.memory[page * pageBytes + y * 800 + x]; }
    // Takes a plain offset and returns a reference, so tests can plant bytes below the visible
    // rows, where no drawing call reaches.
    static uint8_t& Byte(int page, int offset) { return video.memory[page * pageBytes + offset]; }
};

TEST_F(KitMode, ModeSetClearsBothPagesAndLoadsTheDefaultPalette) {
    // The memory, a palette entry, both page numbers and the palette port's position are all
    // spoiled first, so that the checks below cannot pass on values left from SetUp.
    video.memory.fill(0x77);
    video.dac[5] = {1, 2, 3};
    video.drawPage = video.shownPage = 1;
    video.dacIndex = 9, video.dacComponent = 2;
    EXPECT_EQ(SetMode800x600(), 1);
    // A step of 4093 is 5 rows and 93 pixels, so the samples move across the columns instead of
    // staying in one. The last byte is checked separately because the step may pass over it.
    for (int i = 0; i < videoBytes; i += 4093) ASSERT_EQ(video.memory[i], 0) << i;
    EXPECT_EQ(video.memory[videoBytes - 1], 0);
    EXPECT_EQ(video.dac, DefaultPalette());
    EXPECT_EQ(video.drawPage, 0);
    EXPECT_EQ(video.shownPage, 0);
    EXPECT_EQ(video.dacIndex, 0);
    EXPECT_EQ(video.dacComponent, 0);
    EXPECT_EQ(DetectCard(), 1);
}

TEST_F(KitMode, PagesAreTakenModuloTwo) {
    EXPECT_EQ(SetDrawPage(3), 1);
    SetPoint(drawReplace, 9, 5, 2);
    EXPECT_EQ(At(1, 5, 2), 9);
    EXPECT_EQ(At(0, 5, 2), 0);
    EXPECT_EQ(GetPoint(5, 2), 9);
    // A negative number must also end up as page 0 or 1; -2 gives 0, where the point drawn on page
    // 1 does not show.
    SetDrawPage(-2);
    EXPECT_EQ(GetPoint(5, 2), 0);
    EXPECT_EQ(ShowPage(0, 0, 5), 1);
    EXPECT_EQ(video.shownPage, 1);
    ShowPage(0, 0, 2);
    EXPECT_EQ(video.shownPage, 0);
}

TEST_F(KitMode, ShowPageAndRetraceWaitOnTheDisplay) {
    int64_t before = NowNs();
    ShowPage(0, 0, 1);
    EXPECT_GE(NowNs() - before, profile::showPage);
    const int64_t refresh = NowNs();
    ShowPage(0, 0, 0); // already at a refresh: on to the next one
    EXPECT_GT(NowNs() - refresh, profile::nsPerSecond / profile::refreshHz / 2);
    before = NowNs();
    WaitRetrace(0);
    WaitRetrace(-5);
    EXPECT_EQ(NowNs(), before);
    WaitRetrace(3);
    EXPECT_GT(NowNs() - before, 2 * profile::nsPerSecond / profile::refreshHz);
}

TEST_F(KitMode, ClearPageFillsTheWholeDrawingPageOnly) {
    SetDrawPage(1);
    ClearPage(0x1F3); // the low 8 bits
    // These are the ends of the first row, the last visible pixel, the first byte below the screen
    // and the last byte of the page.
    for (int offset : {0, 799, 600 * 800 - 1, 600 * 800, pageBytes - 1}) EXPECT_EQ(Byte(1, offset), 0xF3) << offset;
    EXPECT_EQ(Byte(0, pageBytes - 1), 0);
    EXPECT_EQ(GetPoint(0, 654), 0xF3);
}

TEST_F(KitMode, SetPointIsClippedToTheScreen) {
    // Without a check of x itself, (-1, 1) would land on offset 799, the end of the row above, and
    // (800, 0) on the start of the next row. (0, 600) lies within the page's memory but below the
    // screen, and must not be written either.
    const int16_t outside[][2] = {{800, 0}, {-1, 1}, {0, 600}, {0, -1}, {-32768, 32767}, {32767, 0}};
    for (const auto& p : outside) SetPoint(drawReplace, 7, p[0], p[1]);
    for (int i = 0; i < videoBytes; ++i) ASSERT_EQ(video.memory[i], 0) << i;
    SetPoint(drawReplace, 7, 799, 599);
    SetPoint(drawReplace, 7, 0, 0);
    EXPECT_EQ(At(0, 799, 599), 7);
    EXPECT_EQ(At(0, 0, 0), 7);
}

// The flames read the rows below the screen: the page goes on to its end.
TEST_F(KitMode, GetPointReadsAllOfThePageAndNothingElse) {
    SetDrawPage(1);
    Byte(1, 654 * 800 + 3) = 11;
    Byte(1, 799) = 12;
    Byte(1, pageBytes - 1) = 13;
    // This byte lies just before page 1 in memory. If GetPoint(-1, 0) did not check the start of
    // the page, it would return this 14 instead of 0.
    Byte(0, pageBytes - 1) = 14;
    EXPECT_EQ(GetPoint(3, 654), 11);
    // Only the offset y * 800 + x is checked, not x alone, so 800 - 1 = 799 is a valid read,
    // unlike in SetPoint.
    EXPECT_EQ(GetPoint(-1, 1), 12);         // offset 799 of the page
    // 655 * 800 + 287 = 524287, which is pageBytes - 1; one pixel further is already outside.
    EXPECT_EQ(GetPoint(287, 655), 13);      // the page's last byte
    EXPECT_EQ(GetPoint(288, 655), 0);       // past the page
    EXPECT_EQ(GetPoint(0, 700), 0);
    EXPECT_EQ(GetPoint(-1, 0), 0);          // before the page
    EXPECT_EQ(GetPoint(32767, 32767), 0);
    EXPECT_EQ(GetPoint(-32768, -32768), 0);
    SetDrawPage(0);
    EXPECT_EQ(GetPoint(287, 655), 14);
}

TEST_F(KitMode, DrawModesCombineTheColoursLowByte) {
    struct Case {
        int16_t mode;
        uint8_t expected;
    };
    // 0x0C on the page, colour 0x10A: only 0x0A reaches the pixel.
    const Case cases[] = {{0, 0x0C}, {1, 0x0A}, {2, 0x06}, {3, 0x0E}, {4, 0x08}, {-1, 0x08}, {255, 0x08}};
    // Each drawer is placed to touch the pixel at (0, 0) once. Text gets the same colour for both
    // of its colour arguments, so the result does not depend on the shape of the letter.
    // Upside-down text starts at y = 1 and still covers row 0.
    void (*const drawers[])(int16_t) = {
        [](int16_t mode) { SetPoint(mode, 0x10A, 0, 0); },
        [](int16_t mode) { DrawLine(mode, 0x10A, 0, 0, 0, 0); },
        [](int16_t mode) { DrawCircle(mode, 0x10A, 0, 0, 0); },
        [](int16_t mode) { DrawFilledCircle(mode, 0x10A, 0, 0, 0); },
        [](int16_t mode) { DrawText(mode, 0x10A, 0x10A, "A", 0, 0); },
        [](int16_t mode) { DrawTextUpsideDown(mode, 0x10A, 0x10A, "A", 0, 1); },
    };
    for (const Case& c : cases) {
        for (size_t d = 0; d < std::size(drawers); ++d) {
            // Restored before each drawer, since the modes build on what is there: a second XOR
            // would bring back 0x0C.
            Byte(0, 0) = 0x0C;
            drawers[d](c.mode);
            EXPECT_EQ(Byte(0, 0), c.expected) << "mode " << c.mode << ", drawer " << d;
        }
    }
}

// Every operation charges the clock once: its call plus each on-screen pixel.
TEST_F(KitMode, OperationsCostTheirCallAndTheirPixels) {
    struct Case {
        std::string name;
        void (*draw)();
        int64_t ns;
    };
    // A line costs one pixel per step of its longer axis, so (0, 0) to (9, 3) is 10, and from x =
    // -5 to 4 only the 5 pixels from x = 0 are charged. Mode 0 changes nothing but still pays for
    // its pixels. Upside-down text runs leftwards from x = 3, which leaves 4 columns of 14 rows.
    const Case cases[] = {
        {"point", [] { SetPoint(drawReplace, 1, 5, 5); }, profile::setPoint},
        {"point off screen", [] { SetPoint(drawReplace, 1, -5, 5); }, profile::setPoint},
        {"get point", [] { GetPoint(-5, 5000); }, profile::getPoint},
        {"clear", [] { ClearPage(3); }, profile::clearPage},
        {"draw page", [] { SetDrawPage(1); }, profile::setDrawPage},
        {"detect", [] { DetectCard(); }, profile::detectCard},
        {"mode", [] { SetMode800x600(); }, profile::setMode},
        {"line", [] { DrawLine(drawXor, 1, 0, 0, 9, 3); }, profile::lineCall + 10 * profile::linePixel},
        {"half line", [] { DrawLine(drawXor, 1, -5, 0, 4, 0); }, profile::lineCall + 5 * profile::linePixel},
        {"line off screen", [] { DrawLine(drawXor, 1, -5, -5, -9, 0); }, profile::lineCall},
        {"line in mode 0", [] { DrawLine(drawNothing, 1, 0, 0, 9, 0); }, profile::lineCall + 10 * profile::linePixel},
        {"circle 0", [] { DrawCircle(drawXor, 1, 9, 9, 0); }, profile::circleCall + profile::circlePixel},
        {"circle 1", [] { DrawCircle(drawXor, 1, 9, 9, 1); }, profile::circleCall + 4 * profile::circlePixel},
        {"circle at the corner", [] { DrawCircle(drawXor, 1, 0, 0, 1); }, profile::circleCall + 2 * profile::circlePixel},
        {"circle -1", [] { DrawCircle(drawXor, 1, 9, 9, -1); }, profile::circleCall},
        {"disc 1", [] { DrawFilledCircle(drawXor, 1, 9, 9, 1); }, profile::discCall + 5 * profile::discPixel},
        {"disc at the corner", [] { DrawFilledCircle(drawXor, 1, 0, 0, 1); }, profile::discCall + 3 * profile::discPixel},
        {"text", [] { DrawText(drawXor, 1, 2, "AB", 0, 0); }, profile::textCall + 224 * profile::textPixel},
        {"text cut", [] { DrawText(drawXor, 1, 2, "A", -4, -7); }, profile::textCall + 28 * profile::textPixel},
        {"text upside down, cut", [] { DrawTextUpsideDown(drawXor, 1, 2, "AB", 3, 599); }, profile::textCall + 4 * 14 * profile::textPixel},
        {"empty text", [] { DrawText(drawXor, 1, 2, "", 0, 0); }, profile::textCall},
        {"rotate", [] { Point2 p[3]; RotatePoints(3, 0, 0, 10, p, p); }, profile::rotateCall + 3 * profile::rotatePoint},
        {"rotate none", [] { Point2 p[1]; RotatePoints(-2, 0, 0, 10, p, p); }, profile::rotateCall},
        {"translate", [] { Point2 p[2]; TranslatePoints(2, 1, 1, p, p); }, profile::translateCall + 2 * profile::translatePoint},
        {"scale", [] { Point2 p[2]; ScalePoints(2, 1, 1, p, p); }, profile::scaleCall + 2 * profile::scalePoint},
        {"port", [] { WritePort(dacDataPort, 1); }, profile::portWrite},
        {"other port", [] { WritePort(0x61, 1); }, profile::portWrite},
    };
    // The cases share one video state in table order: "draw page" leaves page 1 selected until
    // "mode" sets it back to 0. The costs must not depend on that.
    for (const Case& c : cases) {
        const int64_t before = NowNs();
        c.draw();
        EXPECT_EQ(NowNs() - before, c.ns) << c.name;
    }
}

} // namespace
