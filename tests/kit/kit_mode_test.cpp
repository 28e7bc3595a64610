// The mode, the pages, single pixels, the draw modes and what operations cost.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "kit_meter.h"
#include "kit/video_state.h"

namespace {

// Unlike a page filled with a pattern, the page here starts all zero with page 0 selected, so any
// nonzero byte was written by the test. The meter is reset before the mode is set, not after it.
class KitMode : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKitForTest();
        SetMode800x600();
    }
    static uint8_t At(int page, int x, int y) { return video().memory[page * pageBytes + y * 800 + x]; }
    // Takes a raw offset and returns a reference, so a test can plant bytes below the visible
    // rows, where At's coordinates are awkward.
    static uint8_t& Byte(int page, int offset) { return video().memory[page * pageBytes + offset]; }
};

TEST_F(KitMode, ModeSetClearsBothPagesAndLoadsTheDefaultPalette) {
    // The fixture has already set the mode, so everything the mode set must restore is spoiled
    // first; otherwise the checks would pass on the earlier call's work.
    video().memory.fill(0x77);
    video().dac[5] = {1, 2, 3};
    video().drawPage = video().shownPage = 1;
    video().dacIndex = 9, video().dacComponent = 2;
    EXPECT_EQ(SetMode800x600(), 1);
    // A sample is enough here. The step is no multiple of 800, so the samples fall in different
    // columns, and the page memory's last byte, which the step misses, is checked by itself.
    for (int i = 0; i < videoBytes; i += 4093) ASSERT_EQ(video().memory[i], 0) << i;
    EXPECT_EQ(video().memory[videoBytes - 1], 0);
    EXPECT_EQ(video().dac, DefaultPalette());
    EXPECT_EQ(video().drawPage, 0);
    EXPECT_EQ(video().shownPage, 0);
    EXPECT_EQ(video().dacIndex, 0);
    EXPECT_EQ(video().dacComponent, 0);
    EXPECT_EQ(DetectCard(), 1);
}

TEST_F(KitMode, PagesAreTakenModuloTwo) {
    EXPECT_EQ(SetDrawPage(3), 1);
    SetPoint(drawReplace, 9, 5, 2);
    EXPECT_EQ(At(1, 5, 2), 9);
    EXPECT_EQ(At(0, 5, 2), 0);
    EXPECT_EQ(GetPoint(5, 2), 9);
    // A negative page must wrap as well: -2 selects page 0, where the pixel drawn on page 1 does
    // not show.
    SetDrawPage(-2);
    EXPECT_EQ(GetPoint(5, 2), 0);
    EXPECT_EQ(ShowPage(0, 0, 5), 1);
    EXPECT_EQ(video().shownPage, 1);
    ShowPage(0, 0, 2);
    EXPECT_EQ(video().shownPage, 0);
}

TEST_F(KitMode, ShowPageAndRetraceWaitForTheDisplay) {
    ShowPage(0, 0, 1);
    EXPECT_EQ(kitMeter.retraces, 1);
    WaitRetrace(0);
    // The meter adds whatever it is given, so a -5 passed on to the clock would pull the count
    // down to -4. Zero and negative waits must leave it at 1.
    WaitRetrace(-5);
    EXPECT_EQ(kitMeter.retraces, 1);
    WaitRetrace(3);
    EXPECT_EQ(kitMeter.retraces, 4);
}

TEST_F(KitMode, ClearPageFillsTheWholeDrawingPageOnly) {
    SetDrawPage(1);
    ClearPage(0x1F3); // the low 8 bits
    // The offsets straddle the end of the visible 600 rows, since a clear has to fill the bytes
    // below them too.
    for (int offset : {0, 799, 600 * 800 - 1, 600 * 800, pageBytes - 1}) EXPECT_EQ(Byte(1, offset), 0xF3) << offset;
    EXPECT_EQ(Byte(0, pageBytes - 1), 0);
    EXPECT_EQ(GetPoint(0, 654), 0xF3);
}

TEST_F(KitMode, SetPointIsClippedToTheScreen) {
    // Each coordinate needs its own check: (-1, 1) would come to offset 799 and (800, 0) to offset
    // 800, both valid bytes of the page but the wrong pixels.
    const int16_t outside[][2] = {{800, 0}, {-1, 1}, {0, 600}, {0, -1}, {-32768, 32767}, {32767, 0}};
    for (const auto& p : outside) SetPoint(drawReplace, 7, p[0], p[1]);
    for (int i = 0; i < videoBytes; ++i) ASSERT_EQ(video().memory[i], 0) << i;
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
    // This byte lies directly before page 1 in memory. Reading (-1, 0) on page 1 without a lower
    // bound would return 14 instead of the 0 expected below.
    Byte(0, pageBytes - 1) = 14;
    EXPECT_EQ(GetPoint(3, 654), 11);
    // Reading is limited by the offset within the page, not by x and y: 1 * 800 - 1 = 799 is
    // accepted, and 655 * 800 + 287 = 524287 is the last one that is.
    EXPECT_EQ(GetPoint(-1, 1), 12);         // offset 799 of the page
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
    // Each drawer is set up to cover the pixel (0, 0). Text has equal foreground and background,
    // so the shape of the glyph does not matter, and the upside-down text is placed at y = 1
    // because its lowest row is y - 1.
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
            Byte(0, 0) = 0x0C;
            drawers[d](c.mode);
            EXPECT_EQ(Byte(0, 0), c.expected) << "mode " << c.mode << ", drawer " << d;
        }
    }
}

} // namespace
