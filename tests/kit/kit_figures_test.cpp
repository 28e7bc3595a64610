// Lines, circle outlines and discs: which pixels they change, how they are
// clipped, and that each pixel is changed once (XOR twice restores the page).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit_meter.h"
#include "pc/machine_profile.h"
#include "kit/video_state.h"

namespace {

using Pixel = std::pair<int, int>; // x, y
using PixelSet = std::set<Pixel>;

// The fixture draws on page 1, so page 0 lies just before it in memory and a write with a negative
// offset lands in bytes that Changed also compares. The tests draw in XOR with a nonzero colour,
// which alters a byte whatever it held, so leftovers of earlier drawings on the page do no harm.
class KitFigures : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKitForTest();
        SetMode800x600();
        SetDrawPage(1);
        // A busy background, so that XOR changes show in every pixel.
        for (int i = 0; i < videoBytes; ++i) video().memory[i] = static_cast<uint8_t>(i * 7 + i / 800);
    }
    static std::vector<uint8_t> Snapshot() { return {video().memory.begin(), video().memory.end()}; }

    // The on-screen pixels that a drawing changes, drawn in XOR on page 1.
    // units: the pixels the kit reports it wrote.
    static PixelSet Changed(const std::function<void()>& draw, int64_t* units = nullptr) {
        // The whole of both pages is copied before the drawing and compared byte by byte after it.
        // The drawing stays on the page; a caller that wants it gone draws it a second time. A
        // pixel written twice in XOR gets its old value back and is missing from the result, so a
        // count that comes out short also tells of double writes.
        const std::vector<uint8_t> before = Snapshot();
        draw();
        // The meter keeps only the latest report, so this must be read straight after the drawing,
        // and the figure means something only when draw makes a single kit call.
        if (units) *units = kitMeter.lastUnits;
        PixelSet changed;
        for (int i = 0; i < videoBytes; ++i) {
            if (video().memory[i] == before[i]) continue;
            const int offset = i - pageBytes;
            // The check does not end the loop: a stray byte is reported here and still enters the
            // set, so the caller's comparison differs as well. On the screen, offset 1607 becomes
            // x = 1607 % 800 = 7 and y = 1607 / 800 = 2.
            EXPECT_TRUE(offset >= 0 && offset < screenWidth * screenHeight)
                << "wrote outside the screen of the drawing page at " << i;
            changed.insert({offset % screenWidth, offset / screenWidth});
        }
        return changed;
    }
};

// Moves a set of pixels and drops those that end up off the screen. Applied to a figure drawn
// whole, this gives what correct clipping must leave of it at the new place.
PixelSet Shifted(const PixelSet& pixels, int dx, int dy) {
    PixelSet out;
    for (auto [x, y] : pixels) {
        x += dx, y += dy;
        if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) out.insert({x, y});
    }
    return out;
}

struct Line {
    int x1, y1, x2, y2;
};

// Both ends belong to the line, so it has one pixel more than the longer of its two extents:
// (10,10) to (30,17) takes 20 steps and 21 pixels. The list has each direction of slope, some
// lines in both directions, and the single point, which has 0 steps and 1 pixel.
TEST_F(KitFigures, LineHasOnePixelPerStepAndBothEnds) {
    const Line lines[] = {{10, 10, 10, 10}, {10, 10, 30, 10}, {10, 10, 10, 40}, {10, 10, 30, 17},
                          {30, 17, 10, 10}, {100, 50, 97, 90}, {97, 90, 100, 50}, {5, 5, 25, 25},
                          {400, 300, 0, 299}, {0, 0, 799, 599}};
    for (const Line& l : lines) {
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        const PixelSet px = Changed([&] {
            DrawLine(drawXor, 0x5A, l.x1, l.y1, l.x2, l.y2);
        });
        const int steps = std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1));
        EXPECT_EQ(px.size(), static_cast<size_t>(steps + 1));
        EXPECT_TRUE(px.count({l.x1, l.y1}) && px.count({l.x2, l.y2}));
        // Each pixel lies within half a pixel of the true line.
        for (auto [x, y] : px) {
            // The cross product divided by the longer extent is the distance from the true line
            // measured along the shorter axis. For (13,11) on the line (10,10) to (30,17) it is 3
            // * 7 - 1 * 20 = 1, and 1 / 20 = 0.05 pixel. The max keeps the single-point line from
            // dividing by zero.
            const double cross = double(x - l.x1) * (l.y2 - l.y1) - double(y - l.y1) * (l.x2 - l.x1);
            EXPECT_LE(std::abs(cross) / std::max(1, steps), 0.5) << x << "," << y;
        }
    }
}

TEST_F(KitFigures, LineRoundsHalvesAwayFromItsStart) {
    // The true heights at x = 1 and x = 3 are 0.5 and 1.5, and the pixels expected are at 1 and 2.
    // Truncation would give 0 and 1, and rounding halves to even would give 0 at x = 1, so this
    // pins down the rule for ties.
    const PixelSet px = Changed([] { DrawLine(drawXor, 1, 0, 0, 4, 2); });
    EXPECT_EQ(px, (PixelSet{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

// A line cut by the screen edge keeps exactly the pixels it has when drawn
// whole: the same line moved onto the screen, moved back.
TEST_F(KitFigures, ClippedLineKeepsItsOnScreenPixels) {
    // Clipping must not restart the line at the point where it meets the edge, since rounding from
    // a new start could move pixels by one. Each case therefore has an offset that puts the same
    // line wholly on the screen: (-50,-30) to (100,40) moved by (60,40) runs from (10,10) to
    // (110,80).
    struct Case {
        Line off;
        int dx, dy; // moves it wholly onto the screen
    };
    const Case cases[] = {{{-50, -30, 100, 40}, 60, 40},   {{700, 500, 900, 650}, -200, -100},
                          {{-3, 200, 60, 180}, 10, 0},     {{40, -100, 10, 300}, 0, 120},
                          {{850, 10, 780, 90}, -100, 0},   {{100, 590, 20, 700}, 0, -200},
                          {{-20, -20, -1, -5}, 30, 30},    {{810, 100, 810, 200}, -20, 0},
                          // leaving through the sides of the shorter axis
                          {{100, 580, 400, 620}, 0, -30},  {{500, 20, 200, -30}, 0, 40},
                          {{790, 100, 830, 400}, -40, 0},  {{10, 300, -30, 500}, 40, 0},
                          {{-30, 590, 300, 650}, 40, -60}};
    for (const Case& c : cases) {
        const Line& l = c.off;
        SCOPED_TRACE(::testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        const PixelSet whole = Changed([&] {
            DrawLine(drawXor, 0x5A, l.x1 + c.dx, l.y1 + c.dy, l.x2 + c.dx, l.y2 + c.dy);
        });
        int64_t cost = 0; // pixels written
        // The whole line is still on the page here, which does not matter, because Changed
        // compares with a fresh copy.
        const PixelSet cut = Changed([&] { DrawLine(drawXor, 0x5A, l.x1, l.y1, l.x2, l.y2); }, &cost);
        EXPECT_EQ(cut, Shifted(whole, -c.dx, -c.dy));
        // Comparing the reported count with the set finds pixels written twice, which XOR would
        // hide, and off-screen pixels counted as written. A line that misses the screen, such as
        // the one at x = 810, must still report 0 units; otherwise the reading would be that of
        // the whole line drawn just before.
        EXPECT_EQ(cost, int64_t(cut.size()));
    }
}

// These lines are 65535 steps long, so their extents do not fit in 16 bits. The diagonal enters at
// (0,0) and leaves through the bottom after (599,599), well before it reaches the right edge,
// hence one pixel for each of the 600 rows, the same in both directions.
TEST_F(KitFigures, LinesFromTheEndsOfTheNumberRange) {
    PixelSet diagonal;
    for (int i = 0; i < screenHeight; ++i) diagonal.insert({i, i});
    EXPECT_EQ(Changed([] { DrawLine(drawXor, 3, -32768, -32768, 32767, 32767); }), diagonal);
    EXPECT_EQ(Changed([] { DrawLine(drawXor, 3, 32767, 32767, -32768, -32768); }), diagonal);
    EXPECT_EQ(Changed([] { DrawLine(drawXor, 3, -32768, 5, 32767, 5); }).size(), 800u);
    EXPECT_TRUE(Changed([] { DrawLine(drawXor, 3, -32768, 32767, 32767, 32767); }).empty());
}

// The outline of a circle, offsets from its centre, drawn at (400, 300).
PixelSet Outline(int r) {
    // The page is drawn on, compared and drawn on again, so it ends as it began, but page 1 stays
    // selected for drawing. Only page 1 is compared. With the centre at (400, 300) the circle is
    // uncut up to a radius of 299; a larger one would lose its top and bottom rows and no longer
    // serve as a reference.
    PixelSet out;
    SetDrawPage(1);
    std::vector<uint8_t> before(video().memory.begin(), video().memory.end());
    DrawCircle(drawXor, 0x5A, 400, 300, static_cast<int16_t>(r));
    for (int i = pageBytes; i < videoBytes; ++i) {
        // For r = 1 the pixel at (401, 300) has offset 300 * 800 + 401 = 240401, which gives 401 -
        // 400 = 1 and 300 - 300 = 0.
        if (video().memory[i] != before[i]) out.insert({(i - pageBytes) % 800 - 400, (i - pageBytes) / 800 - 300});
    }
    DrawCircle(drawXor, 0x5A, 400, 300, static_cast<int16_t>(r));
    return out;
}

// Radius 0 is one pixel and a negative radius draws nothing, so callers may pass either. The
// larger radii are checked by properties instead of pixel lists: distance from the centre,
// symmetry, no gaps, and full extent.
TEST_F(KitFigures, CircleOutlineIsRoundClosedAndSymmetric) {
    EXPECT_EQ(Outline(0), (PixelSet{{0, 0}}));
    EXPECT_TRUE(Outline(-1).empty());
    EXPECT_EQ(Outline(1), (PixelSet{{0, 1}, {0, -1}, {1, 0}, {-1, 0}}));
    for (int r : {2, 3, 7, 20, 70, 250}) {
        SCOPED_TRACE(r);
        const PixelSet ring = Outline(r);
        for (auto [x, y] : ring) {
            EXPECT_NEAR(std::hypot(x, y), r, 0.75) << x << "," << y;
            // Three mirror images are enough for all eight octants, because the check runs for
            // every pixel of the ring: (x,y) leads to (y,x), that one to (-y,x), and so on.
            EXPECT_TRUE(ring.count({-x, y}) && ring.count({x, -y}) && ring.count({y, x}));
            // Counts the ring pixels among the eight around this one, leaving out the pixel
            // itself. An open end of the outline would have just one such neighbour.
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && ring.count({x + dx, y + dy});
            EXPECT_GE(neighbours, 2) << "a gap next to " << x << "," << y;
        }
        for (int a = -r; a <= r; ++a) { // every row and column of the box is met
            bool row = false, column = false;
            for (auto [x, y] : ring) row |= y == a, column |= x == a;
            EXPECT_TRUE(row && column) << a;
        }
    }
}

TEST_F(KitFigures, DiscIsOneSpanPerRowBoundedByItsCircle) {
    for (int r : {0, 1, 2, 7, 70}) {
        SCOPED_TRACE(r);
        const PixelSet ring = Outline(r);
        // The disc is in screen coordinates while the ring holds offsets from the centre, hence
        // the 400 and 300 in the comparisons below. The second drawing takes the disc off again
        // before the next radius.
        const PixelSet disc = Changed([&] { DrawFilledCircle(drawXor, 0x5A, 400, 300, r); });
        Changed([&] { DrawFilledCircle(drawXor, 0x5A, 400, 300, r); });
        for (int y = -r; y <= r; ++y) {
            // The start values lie far outside the screen, so a row without any disc pixel fails:
            // its count is 0, while right - left + 1 is a large negative number.
            int left = 1 << 20, right = -(1 << 20), count = 0, ringRight = -(1 << 20);
            for (auto [px, py] : disc) {
                if (py - 300 != y) continue;
                left = std::min(left, px - 400), right = std::max(right, px - 400), ++count;
            }
            for (auto [x, ry] : ring) if (ry == y) ringRight = std::max(ringRight, x);
            // A row with a hole has fewer pixels than its ends span. For r = 1 the middle row runs
            // from -1 to 1, so 3 pixels, and the rows above and below hold the centre column
            // alone, 1 pixel each.
            EXPECT_EQ(count, right - left + 1) << "row " << y << " is not one span";
            EXPECT_EQ(left, -right) << "row " << y;
            EXPECT_EQ(right, ringRight) << "row " << y << " does not end on the outline";
        }
        for (auto [x, y] : ring) EXPECT_TRUE(disc.count({x + 400, y + 300})) << x << "," << y;
        for (auto [x, y] : disc) EXPECT_LE(std::abs(y - 300), r) << x << "," << y;
    }
    EXPECT_TRUE(Changed([] { DrawFilledCircle(drawXor, 0x5A, 400, 300, -1); }).empty());
}

TEST_F(KitFigures, ClippedCirclesAndDiscsKeepTheirOnScreenPixels) {
    struct Case {
        int xc, yc, r;
    };
    // The circles are cut by a corner or an edge, or missed altogether. At (-7, 300) with radius 7
    // only the rightmost column reaches the screen, at x = 0; at (400, 605) the rows 598 and 599
    // remain; the last circle ends at -50 and must draw nothing and report 0.
    const Case cases[] = {{0, 0, 70}, {799, 599, 70}, {-7, 300, 7}, {400, 605, 7}, {810, 20, 15}, {-100, -100, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.xc << "," << c.yc << " r " << c.r);
        const PixelSet ring = Outline(c.r);
        int64_t cost = 0; // pixels written
        EXPECT_EQ(Changed([&] { DrawCircle(drawXor, 0x5A, c.xc, c.yc, c.r); }, &cost),
                  Shifted(ring, c.xc, c.yc));
        EXPECT_EQ(cost, int64_t(Shifted(ring, c.xc, c.yc).size()));
        const PixelSet disc = Changed([&] { DrawFilledCircle(drawXor, 0x5A, 400, 300, c.r); });
        Changed([&] { DrawFilledCircle(drawXor, 0x5A, 400, 300, c.r); });
        const PixelSet cut = Changed([&] { DrawFilledCircle(drawXor, 0x5A, c.xc, c.yc, c.r); }, &cost);
        // The reference disc was drawn around (400, 300), so it moves by the difference between
        // the centres; the ring is already relative to its centre and moves by the centre itself.
        EXPECT_EQ(cut, Shifted(disc, c.xc - 400, c.yc - 300));
        EXPECT_EQ(cost, int64_t(cut.size()));
    }
}

TEST_F(KitFigures, DrawingTwiceInXorRestoresThePage) {
    // Text is listed with a nonzero background colour, so that the cells' unlit pixels change in
    // XOR too.
    const std::pair<std::string, std::function<void()>> figures[] = {
        {"short line", [] { DrawLine(drawXor, 0x5A, 10, 10, 12, 11); }},
        {"steep line", [] { DrawLine(drawXor, 0x5A, 300, 10, 305, 500); }},
        {"reversed line", [] { DrawLine(drawXor, 0x5A, 600, 400, 100, 350); }},
        {"zero-length line", [] { DrawLine(drawXor, 0x5A, 50, 50, 50, 50); }},
        {"line off the left and top", [] { DrawLine(drawXor, 0x5A, -40, -90, 200, 300); }},
        {"line off the right and bottom", [] { DrawLine(drawXor, 0x5A, 700, 500, 1000, 700); }},
        {"circle 0", [] { DrawCircle(drawXor, 0x5A, 100, 100, 0); }},
        {"circle 1", [] { DrawCircle(drawXor, 0x5A, 100, 100, 1); }},
        {"circle 2", [] { DrawCircle(drawXor, 0x5A, 100, 100, 2); }},
        {"circle 7", [] { DrawCircle(drawXor, 0x5A, 100, 100, 7); }},
        {"circle 70", [] { DrawCircle(drawXor, 0x5A, 100, 100, 70); }},
        {"disc 0", [] { DrawFilledCircle(drawXor, 0x5A, 100, 100, 0); }},
        {"disc 1", [] { DrawFilledCircle(drawXor, 0x5A, 100, 100, 1); }},
        {"disc 2", [] { DrawFilledCircle(drawXor, 0x5A, 100, 100, 2); }},
        {"disc 7", [] { DrawFilledCircle(drawXor, 0x5A, 100, 100, 7); }},
        {"disc 70", [] { DrawFilledCircle(drawXor, 0x5A, 100, 100, 70); }},
        {"disc at a corner", [] { DrawFilledCircle(drawXor, 0x5A, 799, 0, 70); }},
        {"text", [] { DrawText(drawXor, 0x5A, 0x21, "Frontflip X 1", 300, 200); }},
        {"text off the left and top", [] { DrawText(drawXor, 0x5A, 0x21, "GAME OVER", -20, -5); }},
        {"text off the right and bottom", [] { DrawText(drawXor, 0x5A, 0x21, "GAME OVER", 760, 590); }},
        {"upside-down text", [] { DrawTextUpsideDown(drawXor, 0x5A, 0x21, "GAME OVER", 400, 300); }},
        {"upside-down text off the edges", [] { DrawTextUpsideDown(drawXor, 0x5A, 0x21, "GAME OVER", 20, 5); }},
    };
    for (const auto& [name, draw] : figures) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> before = Snapshot();
        // Without this a figure that draws nothing would pass, as the page would trivially be
        // restored. Changed has drawn the figure once, so the call below is the second drawing,
        // and the comparison after it covers both pages.
        EXPECT_FALSE(Changed(draw).empty());
        draw();
        EXPECT_TRUE(std::memcmp(before.data(), video().memory.data(), videoBytes) == 0);
    }
}

} // namespace
