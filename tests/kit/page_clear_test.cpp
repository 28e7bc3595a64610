// A clear leaves the page as a fill of all of it would, however little it
// writes: whatever was drawn since the last clear, on either page, clipped
// or not, and whatever was written where the kit's drawing cannot see.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/kit.h"
#include "kit_meter.h"
#include "kit/video_state.h"

namespace {

class PageClear : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKitForTest();
        SetMode800x600();
        SetDrawPage(1);
        ClearPage(5);
    }
    // The first byte of the page that a fill of colour would not leave, as "x,y = value".
    static std::string FirstDifference(int page, uint8_t colour) {
        const uint8_t* bytes = PageMemory(page);
        for (int i = 0; i < pageBytes; ++i) {
            if (bytes[i] != colour)
                return std::to_string(i % screenWidth) + "," + std::to_string(i / screenWidth) + " = " +
                       std::to_string(bytes[i]);
        }
        return "";
    }
};

struct Drawing {
    const char* name;
    std::function<void(int16_t mode)> draw;
};

// Near and across every edge, in a draw mode m.
const Drawing drawings[] = {
    {"corner points", [](int16_t m) { SetPoint(m, 9, 0, 0), SetPoint(m, 9, 799, 0), SetPoint(m, 9, 0, 599), SetPoint(m, 9, 799, 599); }},
    {"long diagonal", [](int16_t m) { DrawLine(m, 9, 0, 0, 799, 599); }},
    {"lines leaving the screen", [](int16_t m) { DrawLine(m, 9, -300, 100, 1200, 900), DrawLine(m, 9, 850, -40, -60, 650); }},
    {"steep lines", [](int16_t m) { DrawLine(m, 9, 10, 700, 30, -200), DrawLine(m, 9, 799, 0, 798, 599); }},
    {"edge rows", [](int16_t m) { DrawLine(m, 9, -5, 599, 900, 599), DrawLine(m, 9, 800, 0, 0, 0); }},
    {"circles across the edges", [](int16_t m) { DrawCircle(m, 9, 0, 300, 40), DrawCircle(m, 9, 790, 595, 30), DrawCircle(m, 9, 400, 300, 600); }},
    {"discs across the edges", [](int16_t m) { DrawFilledCircle(m, 9, 2, 2, 25), DrawFilledCircle(m, 9, 780, 580, 50); }},
    {"a disc over the screen", [](int16_t m) { DrawFilledCircle(m, 9, 400, 300, 900); }},
    {"text across the edges", [](int16_t m) { DrawText(m, 9, 2, "Score: 1234", -20, -5), DrawText(m, 9, 2, "High Score:", 760, 590); }},
    {"text upside down across the edges", [](int16_t m) { DrawTextUpsideDown(m, 9, 2, "GAME OVER", 30, 8), DrawTextUpsideDown(m, 9, 2, "GAME OVER", 805, 605); }},
};

TEST_F(PageClear, LeavesNothingOfWhatWasDrawn) {
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        for (int16_t mode = drawReplace; mode <= drawOr + 1; ++mode) { // and AND
            d.draw(mode);
            ClearPage(5);
            ASSERT_EQ(FirstDifference(1, 5), "") << "mode " << mode;
        }
    }
}

// The ride draws and clears the two pages in turn: what one page holds is no
// other's, and a frame's spans are forgotten only by its own page's clear.
TEST_F(PageClear, EachPageKeepsItsOwnMarks) {
    SetDrawPage(0);
    ClearPage(5);
    for (int frame = 0; frame < 6; ++frame) {
        const int page = frame % 2;
        SetDrawPage(static_cast<int16_t>(page));
        ClearPage(5);
        ASSERT_EQ(FirstDifference(page, 5), "") << "frame " << frame;
        DrawLine(1, 9, 0, static_cast<int16_t>(100 + 50 * frame), 799, static_cast<int16_t>(120 + 50 * frame));
        DrawText(1, 9, 2, "Trick:", static_cast<int16_t>(100 * frame), 587);
    }
    EXPECT_NE(FirstDifference(0, 5), "");
    EXPECT_NE(FirstDifference(1, 5), "");
}

TEST_F(PageClear, AnotherColourOrAByteWrittenElsewhereClearsAllOfThePage) {
    const struct {
        const char* name;
        std::function<void()> write;
        uint8_t colour;
    } cases[] = {
        {"a drawing, then a clear to another colour", [] { DrawText(1, 9, 2, "Hi", 100, 100); }, 6},
        {"a byte on the screen", [] { video().memory[pageBytes + 300 * screenWidth + 17] = 1; }, 5},
        {"a byte under the screen", [] { video().memory[2 * pageBytes - 1] = 1; }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.write();
        ClearPage(c.colour);
        EXPECT_EQ(FirstDifference(1, c.colour), "");
        EXPECT_EQ(GetPoint(287, 655), c.colour); // the page's last byte, under the screen
        EXPECT_EQ(FirstDifference(0, 0), "") << "the other page";
    }
}

#ifdef FARROWICK_CHECK_CLEARS
// The builds that check stop at the first clear that leaves what a byte
// written without a mark put there.
TEST_F(PageClear, CheckedBuildsStopAtAByteWrittenWithoutAMark) {
    video().memory.UnmarkedPage(1)[2 * screenWidth + 7] = 9;
    EXPECT_DEATH(ClearPage(5), "clear of page 1 to 5 left byte 1607 \\(x 7, y 2\\) at 9");
}
#endif

} // namespace
