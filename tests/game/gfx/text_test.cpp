/*
 * Checks the centred text, the palette writes and the dissolving text by comparing sets of pixels
 * on the drawing page. The expected glyph shapes are not written out here: they come from drawing
 * the same text with the kit and collecting the lit pixels. That helper resets the machine, so
 * each test takes its expected set first and then resets again before the call it checks. Palette
 * entry 255 is checked beside the pixels, because the dissolve changes both.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/gfx/text.h"
#include "kit/kit.h"
#include "support/test_machine.h"
#include "kit/video_state.h"

namespace {

using Pixel = std::pair<int, int>;

uint8_t pixelAt(int x, int y) { return PageMemory(video().drawPage)[y * screenWidth + x]; }

// The pixels of colour in the rectangle [x0, x1] x [y0, y1] of the drawing page.
std::set<Pixel> pixelsOf(int colour, int x0, int y0, int x1, int y1) {
    std::set<Pixel> found;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pixelAt(x, y) == colour) found.insert({x, y});
    return found;
}

// Where the kit lights the glyph pixels of a text drawn at (x, y).
std::set<Pixel> glyphPixels(const std::string& text, int x, int y) {
    // This wipes whatever the caller has drawn or set, so call it before preparing a test's own
    // picture.
    ResetMachineForTest();
    DrawText(drawReplace, 10, 0, text, static_cast<int16_t>(x), static_cast<int16_t>(y));
    // A character cell is 8 pixels wide and both ends are included: two characters at x = 101
    // cover 101 to 116.
    return pixelsOf(10, x, y, x + 8 * static_cast<int>(text.size()) - 1, y + fontHeight - 1);
}

TEST(DrawCentredText, ColourCodesPickGlyphAndCellColours) {
    struct Case {
        int16_t code;
        uint8_t glyph, cell;
    };
    // Negative codes choose black glyphs on a coloured cell, 15 for -1 and 1 for -2; a positive
    // code is itself the glyph colour, on black.
    for (const Case c : {Case{-1, 0, 15}, Case{-2, 0, 1}, Case{10, 10, 0}}) {
        ResetMachineForTest();
        ClearPage(7);
        drawCentredText(c.code, "ABC", 400, 100);
        // A text of odd length still starts on a whole pixel: 400 - 12.
        std::set<int> colours;
        for (int y = 100; y < 100 + fontHeight; ++y)
            for (int x = 388; x < 412; ++x) colours.insert(pixelAt(x, y));
        // An exact match also shows that no background 7 is left inside the box, so the cells are
        // filled and not just the glyphs.
        EXPECT_EQ(colours, (std::set<int>{c.glyph, c.cell})) << c.code;
        // The sides are checked over the full height and one row beyond, the rows above and below
        // at x = 400 alone.
        for (int y = 99; y <= 100 + fontHeight; ++y) {
            EXPECT_EQ(pixelAt(387, y), 7) << c.code;
            EXPECT_EQ(pixelAt(412, y), 7) << c.code;
        }
        EXPECT_EQ(pixelAt(400, 99), 7) << c.code;
        EXPECT_EQ(pixelAt(400, 100 + fontHeight), 7) << c.code;
    }
}

TEST(DrawCentredText, EmptyTextDrawsNothing) {
    ResetMachineForTest();
    ClearPage(7);
    drawCentredText(-1, "", 400, 100);
    EXPECT_EQ(pixelsOf(7, 0, 0, screenWidth - 1, screenHeight - 1).size(),
              static_cast<size_t>(screenWidth * screenHeight));
}

TEST(SetDacEntry, WritesTheLowByteOfEachValue) {
    ResetMachineForTest();
    setDacEntry(12, 63, 0, 0);
    EXPECT_EQ(video().dac[12], (DacColour{63, 0, 0}));
    // The index wraps as well as the colours: 296 becomes entry 40, 257 becomes 1, 514 becomes 2
    // and -253 becomes 3.
    setDacEntry(256 + 40, 256 + 1, 512 + 2, -256 + 3);
    EXPECT_EQ(video().dac[40], (DacColour{1, 2, 3}));
}

TEST(DissolveText, LandsOnePixelRightAndDownInTheCallersColour) {
    // The call below is given (100, 50), so the expected glyphs are taken one pixel further along
    // both axes.
    const std::set<Pixel> expected = glyphPixels("W@", 101, 51);
    ASSERT_FALSE(expected.empty());
    for (const int16_t delay : {int16_t{1}, int16_t{0}}) {
        ResetMachineForTest();
        // Entry 255 starts bright, so finding it black afterwards proves that the call changed it.
        setDacEntry(255, 63, 63, 63);
        const int64_t refreshesBefore = RefreshesPassedForTest();
        dissolveText("W@", 12, 100, 50, delay);
        const int64_t refreshes = RefreshesPassedForTest() - refreshesBefore;
        EXPECT_EQ(pixelsOf(12, 90, 40, 130, 80), expected) << delay;
        // Nothing else in that area: every lit pixel is in the caller's colour.
        EXPECT_EQ(pixelsOf(0, 90, 40, 130, 80).size() + expected.size(), size_t{41 * 41}) << delay;
        EXPECT_EQ(video().dac[255], (DacColour{0, 0, 0})) << delay;
        // One retrace a pixel at delay 1; delay 0 does not wait.
        if (delay == 1) {
            // This is a lower bound, one refresh for each lit pixel, so extra waits elsewhere in
            // the call do not fail it.
            EXPECT_GE(refreshes, static_cast<int64_t>(expected.size()));
        } else {
            EXPECT_LT(refreshes, static_cast<int64_t>(expected.size()));
        }
    }
}

TEST(DissolveText, LeavesItsScratchCopyUnseenAtTheTopLeft) {
    const std::set<Pixel> glyph = glyphPixels("W", 1, 1);
    ResetMachineForTest();
    dissolveText("W", 12, 300, 300, 0);
    // The copy stays in the page memory as colour 255, starting at (1, 1); it is unseen because
    // that palette entry is black.
    EXPECT_EQ(pixelsOf(255, 0, 0, 20, 20), glyph);
}

TEST(DissolveText, TakesPixelsAlreadyInTheBoxAlong) {
    const std::set<Pixel> glyph = glyphPixels("I", 201, 101);
    ResetMachineForTest();
    SetPoint(drawReplace, 3, 0, 5);  // column 0
    SetPoint(drawReplace, 4, 3, 0);  // row 0
    SetPoint(drawReplace, 5, 8, 16); // row 16, the box's last column
    SetPoint(drawReplace, 6, 9, 16); // just outside the box: left alone
    dissolveText("I", 10, 200, 100, 0);
    std::set<Pixel> expected = glyph;
    // Each stray pixel moves by the target position, (8, 16) to (208, 116), and takes the caller's
    // colour 10 in place of its own.
    expected.insert({{200, 105}, {203, 100}, {208, 116}});
    EXPECT_EQ(pixelsOf(10, 190, 90, 230, 130), expected);
}

TEST(DissolveText, EmptyOrBlankTextDrawsNothingButBlackensEntry255) {
    for (const char* text : {"", "   "}) {
        ResetMachineForTest();
        setDacEntry(255, 63, 63, 63);
        // With no pixel to move, the palette change must still happen, even for a text of no
        // characters.
        dissolveText(text, 10, 100, 50, 1);
        EXPECT_TRUE(pixelsOf(10, 0, 0, screenWidth - 1, screenHeight - 1).empty()) << '"' << text << '"';
        EXPECT_EQ(video().dac[255], (DacColour{0, 0, 0})) << '"' << text << '"';
    }
}

} // namespace
