// Text boxes, upright and turned through 180 degrees: where each pixel of the
// box goes, which colour it gets, and how the screen edge cuts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit_meter.h"
#include "kit/video_state.h"

namespace {

// The tests draw on page 0, over a pattern that is also kept in background, so each byte can be
// compared with what it was. The expected value of a box pixel is worked out from the font itself,
// not from a stored picture.
class KitText : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKitForTest();
        SetMode800x600();
        for (int i = 0; i < videoBytes; ++i) video().memory[i] = static_cast<uint8_t>(i * 13 + i / 800);
        background.assign(video().memory.begin(), video().memory.end());
    }
    std::vector<uint8_t> background;

    // Whether column i, row j of the text's box belongs to a glyph. A cell is 8 columns wide with
    // its leftmost column in bit 7: column 10 is in the second character, bit 7 - 2 = 5. The cast
    // keeps characters above 0x7F from becoming negative indexes.
    static bool Lit(const std::string& text, int i, int j) {
        return FontGlyph(static_cast<unsigned char>(text[i / 8]))[j] >> (7 - i % 8) & 1;
    }
    uint8_t Was(int x, int y) const { return background[y * 800 + x]; }
    static uint8_t Now(int x, int y) { return video().memory[y * 800 + x]; }

    // Every pixel (i, j) of the box of text at its place, in XOR with fg and bg,
    // and nothing else on the page changed.
    void ExpectBox(const std::string& text, bool upsideDown, int x, int y, uint8_t fg, uint8_t bg) {
        // Expects exactly one drawing since the background was filled, because each pixel is
        // compared with its original value. Pixels off the screen are skipped, so the same check
        // serves for cut boxes.
        std::vector<bool> inBox(800 * 600, false);
        for (int j = 0; j < 14; ++j) {
            for (int i = 0; i < 8 * static_cast<int>(text.size()); ++i) {
                // Turning by 180 degrees runs both axes backwards: the box's first pixel goes to
                // (x, y - 1) and its columns go on to the left, its rows upwards.
                const int sx = upsideDown ? x - i : x + i, sy = upsideDown ? y - 1 - j : y + j;
                if (sx < 0 || sx >= 800 || sy < 0 || sy >= 600) continue;
                inBox[sy * 800 + sx] = true;
                ASSERT_EQ(Now(sx, sy), Was(sx, sy) ^ (Lit(text, i, j) ? fg : bg)) << "box pixel " << i << "," << j;
            }
        }
        for (int p = 0; p < videoBytes; ++p) {
            // The bound comes first because inBox covers only the visible screen, while the loop
            // goes on through the rows below it and the other page.
            if (p < 800 * 600 && inBox[p]) continue;
            ASSERT_EQ(video().memory[p], background[p]) << "outside the box at " << p;
        }
    }
};

TEST_F(KitText, UprightBoxStartsAtItsTopLeft) {
    DrawText(drawXor, 0x0F, 0x30, "Hi, Q!", 100, 50);
    ExpectBox("Hi, Q!", false, 100, 50, 0x0F, 0x30);
}

TEST_F(KitText, ReplaceWritesGlyphInForegroundAndTheRestInBackground) {
    // The foreground 0x10F must arrive as its low byte, 0x0F.
    DrawText(drawReplace, 0x10F, 3, "Ag", 10, 20);
    int lit = 0;
    for (int j = 0; j < 14; ++j) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(Now(10 + i, 20 + j), Lit("Ag", i, j) ? 0x0F : 3) << i << "," << j;
            lit += Lit("Ag", i, j);
        }
    }
    // If the font gave blank glyphs, every pixel would be background and the loop above would
    // still pass.
    EXPECT_GT(lit, 20);
}

TEST_F(KitText, UpsideDownBoxEndsAtItsPlace) {
    DrawTextUpsideDown(drawXor, 0x0F, 0x30, "GAME OVER", 400, 300);
    ExpectBox("GAME OVER", true, 400, 300, 0x0F, 0x30);
    // Its box: x - 8n + 1 .. x by y - 14 .. y - 1; the upright 'G' lands bottom right.
    EXPECT_NE(Now(400, 299), Was(400, 299));
    // Nine characters are 72 columns wide, so the box covers columns 329 to 400 and rows 286 to
    // 299. This is its far corner, and the checks after it look one pixel beyond its left, right
    // and lower sides.
    EXPECT_NE(Now(400 - 71, 300 - 14), Was(400 - 71, 300 - 14));
    EXPECT_EQ(Now(400 - 72, 299), Was(400 - 72, 299));
    EXPECT_EQ(Now(401, 299), Was(401, 299));
    EXPECT_EQ(Now(400, 300), Was(400, 300));
}

TEST_F(KitText, CharactersOutsideTheFontAreBlankCells) {
    // Built from a list of characters so that the final zero counts as one: six cells, 48 columns.
    // A string literal would end at the zero.
    const std::string odd = {'\x01', '\x1f', '\x7f', '\x80', '\xff', '\0'};
    DrawText(drawReplace, 15, 4, odd, 0, 0);
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 48; ++i) EXPECT_EQ(Now(i, j), 4) << i << "," << j;
    EXPECT_EQ(Now(48, 0), Was(48, 0));
}

TEST_F(KitText, TheScreenEdgesCutTheBox) {
    struct Case {
        bool upsideDown;
        int x, y;
    };
    // The box is 96 by 14. Upright at (795, -13) leaves 5 columns of a single row, and upside down
    // at (3, 599) leaves columns 0 to 3. Others just miss, such as upright at (0, -14), whose last
    // row is -1, and the ends of the 16-bit range must not wrap back onto the screen.
    const Case cases[] = {{false, -20, -5},  {false, 760, 590}, {false, -5, 598}, {false, 795, -13},
                          {false, -300, 0},  {false, 0, 600},   {false, 800, 0},  {false, 0, -14},
                          {false, -32768, -32768},
                          {true, 20, 5},     {true, 805, 605},  {true, 3, 599},   {true, 799, 14},
                          {true, -1, 100},   {true, 100, 0},    {true, 32767, 32767}};
    const std::string text = "You Crashed!";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.upsideDown ? "upside down " : "") << c.x << "," << c.y);
        // Fills the page and the background afresh, since ExpectBox allows for one drawing only.
        SetUp();
        if (c.upsideDown) {
            DrawTextUpsideDown(drawXor, 0x0F, 0x30, text, c.x, c.y);
        } else {
            DrawText(drawXor, 0x0F, 0x30, text, c.x, c.y);
        }
        ExpectBox(text, c.upsideDown, c.x, c.y, 0x0F, 0x30);
    }
}

// OR and AND read the page: whole cells eight pixels at once, the cells the
// edge cuts pixel by pixel, each pixel as its own write would leave it.
TEST_F(KitText, OrAndAndCombineEachPixelWithThePage) {
    // Modes 4 and -7 both stand for AND, as values other than the named modes do.
    const struct {
        int16_t mode;
        uint8_t (*combine)(uint8_t was, uint8_t with);
    } modes[] = {{drawOr, [](uint8_t was, uint8_t with) -> uint8_t { return was | with; }},
                 {4, [](uint8_t was, uint8_t with) -> uint8_t { return was & with; }},
                 {-7, [](uint8_t was, uint8_t with) -> uint8_t { return was & with; }}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        SetUp();
        // Three columns of the first cell are cut off in both drawings: upright at -3 to 20, and
        // upside down from 802 leftwards, where column 3 lands on 799. That leaves one cut and two
        // whole cells in each, so both ways of writing are used, and the loop starts at i = 3.
        DrawText(m.mode, 0x5A, 0xC3, "Qj%", -3, 3);
        DrawTextUpsideDown(m.mode, 0x5A, 0xC3, "Qj%", 802, 300);
        for (int j = 0; j < 14; ++j) {
            for (int i = 3; i < 24; ++i) {
                const uint8_t with = Lit("Qj%", i, j) ? 0x5A : 0xC3;
                ASSERT_EQ(Now(i - 3, 3 + j), m.combine(Was(i - 3, 3 + j), with)) << i << "," << j;
                ASSERT_EQ(Now(802 - i, 299 - j), m.combine(Was(802 - i, 299 - j), with)) << i << "," << j;
            }
        }
    }
}

TEST_F(KitText, EmptyTextAndModeZeroDrawNothing) {
    DrawText(drawReplace, 1, 2, "", 10, 10);
    DrawTextUpsideDown(drawReplace, 1, 2, "", 10, 10);
    DrawText(drawNothing, 1, 2, "ABC", 10, 10);
    // Compares both pages with the background, so a write on the other page would show too.
    EXPECT_TRUE(std::equal(background.begin(), background.end(), video().memory.begin()));
}

} // namespace
