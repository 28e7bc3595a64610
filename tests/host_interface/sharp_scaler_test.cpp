// Scaling the picture with sharp pixels to any size.
#include "host_interface/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// A picture where every pixel has its own colour, so that the test can tell
// which pixels a scaled one came from.
std::vector<uint32_t> numbered(int w, int h) {
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    return picture;
}

std::vector<uint32_t> scaled(const std::vector<uint32_t>& picture, int w, int h, int toW, int toH, int pitch) {
    SharpScaler scaler;
    scaler.Prepare(w, h, toW, toH);
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * toH, 0xDEADBEEFu);
    scaler.Scale(picture.data(), out.data(), pitch);
    return out;
}

TEST(SharpScaler, WholeMultiplesAreExactlyNearestNeighbour) {
    const auto picture = numbered(20, 15);
    for (int k : {1, 2, 3}) {
        const auto out = scaled(picture, 20, 15, 20 * k, 15 * k, 20 * k);
        for (int y = 0; y < 15 * k; ++y)
            for (int x = 0; x < 20 * k; ++x)
                ASSERT_EQ(out[static_cast<size_t>(y) * 20 * k + x], picture[static_cast<size_t>(y / k) * 20 + x / k])
                    << "scale " << k << " at " << x << "," << y;
    }
}

TEST(SharpScaler, BetweenWholeMultiplesOnlyBordersMix) {
    // 800 to 1440 (1.8 times): every host column lies in one game column or
    // mixes two neighbours; as many mix as there are borders inside pixels.
    const std::vector<ScaleTap> taps = SharpScaleTaps(800, 1440);
    int mixed = 0;
    for (size_t x = 0; x < taps.size(); ++x) {
        const ScaleTap t = taps[x];
        ASSERT_GE(t.first, 0);
        ASSERT_LT(t.first + (t.nextWeight > 0 ? 1 : 0), 800);
        ASSERT_GE(t.nextWeight, 0);
        ASSERT_LT(t.nextWeight, 256);
        if (x > 0) {
            ASSERT_LE(taps[x - 1].first, t.first) << "columns go left to right";
        }
        mixed += t.nextWeight > 0;
    }
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().first, 799);
    EXPECT_EQ(taps.back().nextWeight, 0);
    // 799 borders; those that fall on a host pixel's edge (every fifth at 1.8) mix nothing.
    EXPECT_EQ(mixed, 799 - 799 / 5);
    // Each game column gets one or two whole host columns: no column is lost.
    std::set<int> shown;
    for (const ScaleTap& t : taps)
        if (t.nextWeight == 0) shown.insert(t.first);
    EXPECT_EQ(shown.size(), 800u);
}

TEST(SharpScaler, UniformStaysUniformAndThePitchIsKept) {
    const std::vector<uint32_t> grey(800 * 600, 0x808080u);
    const int pitch = 1500;
    const auto out = scaled(grey, 800, 600, 1440, 1080, pitch);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1440; ++x) ASSERT_EQ(out[static_cast<size_t>(y) * pitch + x], 0x808080u) << x << "," << y;
        ASSERT_EQ(out[static_cast<size_t>(y) * pitch + 1440], 0xDEADBEEFu) << "beyond the row: untouched";
    }
}

TEST(SharpScaler, MixesAreBetweenTheirTwoColours) {
    EXPECT_EQ(MixColours(0x000000u, 0xFFFFFFu, 0), 0x000000u);
    EXPECT_EQ(MixColours(0x000000u, 0xFFFFFFu, 256), 0xFFFFFFu);
    EXPECT_EQ(MixColours(0x000000u, 0xFFFFFFu, 128), 0x7F7F7Fu);
    EXPECT_EQ(MixColours(0xFF0000u, 0x0000FFu, 64), 0xBF003Fu);
    // Black and white columns at 1.5 times: host columns are black, white or one grey between.
    std::vector<uint32_t> stripes(8 * 2);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i % 2) ? 0xFFFFFFu : 0x000000u;
    const auto out = scaled(stripes, 8, 2, 12, 3, 12);
    for (uint32_t c : out) {
        const uint32_t r = c >> 16;
        EXPECT_TRUE(c == 0 || c == 0xFFFFFFu || c == r * 0x010101u) << std::hex << c;
    }
}

TEST(SharpScaler, SmallerThanThePictureSamplesInsideIt) {
    const auto picture = numbered(800, 600);
    const auto out = scaled(picture, 800, 600, 400, 300, 400);
    EXPECT_EQ(out.size(), 400u * 300u);
    const std::vector<ScaleTap> taps = SharpScaleTaps(800, 200);
    for (const ScaleTap& t : taps) {
        EXPECT_GE(t.first, 0);
        EXPECT_LT(t.first + (t.nextWeight > 0 ? 1 : 0), 800);
    }
    EXPECT_TRUE(SharpScaleTaps(800, 0).empty());
}

// A picture drawn over the last one redraws only the host rows that show a
// changed game row, and those come out as a whole draw would make them.
TEST(SharpScaler, OnlyChangedRowsAreDrawnAgainAndComeOutTheSame) {
    const int w = 40, h = 30, toW = 72, toH = 54; // 1.8 times: rows mix at borders
    auto picture = numbered(w, h);
    for (int x = 0; x < w; ++x) picture[static_cast<size_t>(5) * w + x] = 0x123456; // a uniform row
    SharpScaler scaler;
    scaler.Prepare(w, h, toW, toH);
    std::vector<uint32_t> out(static_cast<size_t>(toW) * toH, 0);
    ASSERT_EQ(scaler.Scale(picture.data(), out.data(), toW).size(), 1u) << "without flags, all of it";
    std::vector<uint8_t> rowsChanged(h, 0);
    EXPECT_TRUE(scaler.Scale(picture.data(), out.data(), toW, rowsChanged.data()).empty()) << "nothing changed";

    picture[static_cast<size_t>(12) * w + 7] ^= 0xFFFFFF;
    rowsChanged[12] = 1;
    const auto spans = scaler.Scale(picture.data(), out.data(), toW, rowsChanged.data());
    ASSERT_EQ(spans.size(), 1u);
    // Game row 12 covers host rows 21.6 to 23.4: rows 21 to 23 show it.
    EXPECT_EQ(spans[0].first, 21);
    EXPECT_EQ(spans[0].last, 23);
    EXPECT_EQ(out, scaled(picture, w, h, toW, toH, toW));
}

// The scaler by its definition, pixel by pixel: each host pixel mixes the
// game rows' mixes of columns.
std::vector<uint32_t> byDefinition(const std::vector<uint32_t>& picture, int w, int h, int toW, int toH) {
    const std::vector<ScaleTap> columns = SharpScaleTaps(w, toW), rows = SharpScaleTaps(h, toH);
    auto across = [&](int row, int x) {
        const ScaleTap& c = columns[static_cast<size_t>(x)];
        const uint32_t* source = &picture[static_cast<size_t>(row) * w];
        return MixColours(source[c.first], source[c.next], c.nextWeight);
    };
    std::vector<uint32_t> out(static_cast<size_t>(toW) * toH);
    for (int y = 0; y < toH; ++y) {
        const ScaleTap& r = rows[static_cast<size_t>(y)];
        for (int x = 0; x < toW; ++x)
            out[static_cast<size_t>(y) * toW + x] = MixColours(across(r.first, x), across(r.next, x), r.nextWeight);
    }
    return out;
}

// A picture like the game's: runs of a few colours, of any length from one
// pixel to the whole row, rows of one colour, rows repeated below.
std::vector<uint32_t> runsOfColours(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    const uint32_t colours[] = {0x000000u, 0xFFFFFFu, 0x00AA00u, 0xFFFF55u, 0x5555FFu, 0x808080u};
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = &picture[static_cast<size_t>(y) * w];
        const unsigned kind = random() % 4;
        if (y > 0 && kind == 0) {
            std::copy(row - w, row, row);
            continue;
        }
        for (int x = 0; x < w;) {
            const int run = kind == 1 ? w : 1 + static_cast<int>(random() % (random() % 2 ? 3 : 20));
            const uint32_t colour = colours[random() % 6];
            for (int end = std::min(w, x + run); x < end; ++x) row[x] = colour;
        }
    }
    return picture;
}

// Every size the window can take: whole multiples, filled at 1.8 and 3.6
// times, odd sizes, less than twice (host rows that show no game row
// alone), the same width, and smaller than the picture. A whole picture
// and then pictures that change some rows come out as by the definition.
TEST(SharpScaler, EverySizeAndEveryRedrawIsAsDefined) {
    struct Case {
        int w, h, toW, toH;
    };
    const Case cases[] = {{40, 30, 72, 54}, {40, 30, 144, 108}, {20, 15, 40, 30}, {13, 7, 29, 17}, {9, 5, 10, 7},
                          {21, 11, 37, 23}, {20, 15, 20, 37},   {20, 15, 11, 9},  {31, 9, 30, 8},  {1, 3, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " to " << c.toW << "x" << c.toH);
        SharpScaler scaler;
        scaler.Prepare(c.w, c.h, c.toW, c.toH);
        const int pitch = c.toW + 3;
        std::vector<uint32_t> out(static_cast<size_t>(pitch) * c.toH, 0xDEADBEEFu);
        auto shown = [&] {
            std::vector<uint32_t> rows;
            for (int y = 0; y < c.toH; ++y) {
                const auto at = out.begin() + static_cast<ptrdiff_t>(y) * pitch;
                rows.insert(rows.end(), at, at + c.toW);
                EXPECT_EQ(at[c.toW], 0xDEADBEEFu) << "beyond row " << y << ": untouched";
            }
            return rows;
        };
        std::vector<uint32_t> picture = runsOfColours(c.w, c.h, 1);
        scaler.Scale(picture.data(), out.data(), pitch);
        ASSERT_EQ(shown(), byDefinition(picture, c.w, c.h, c.toW, c.toH));
        // Rows drawn anew, or a pixel changed here and there (at the ends
        // of rows too): all that changed lies in the spans that come back.
        for (unsigned frame = 2; frame < 10; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            const std::vector<uint32_t> next = runsOfColours(c.w, c.h, frame);
            std::vector<uint8_t> rowsChanged(static_cast<size_t>(c.h), 0);
            for (int y = static_cast<int>(frame) % 3; y < c.h; y += static_cast<int>(frame) % 4 + 1) {
                const size_t at = static_cast<size_t>(y) * c.w;
                if (frame % 2 == 0) {
                    std::copy_n(&next[at], c.w, &picture[at]);
                } else {
                    const int x = y % 3 == 0 ? 0 : y % 3 == 1 ? c.w - 1 : static_cast<int>(next[at] % c.w);
                    picture[at + x] ^= 0x5A5A5Au;
                }
                rowsChanged[static_cast<size_t>(y)] = 1;
            }
            const std::vector<uint32_t> before = shown();
            const std::vector<SharpScaler::RowSpan> spans =
                scaler.Scale(picture.data(), out.data(), pitch, rowsChanged.data());
            const std::vector<uint32_t> after = shown();
            ASSERT_EQ(after, byDefinition(picture, c.w, c.h, c.toW, c.toH));
            for (int y = 0; y < c.toH; ++y) {
                for (int x = 0; x < c.toW; ++x) {
                    const size_t at = static_cast<size_t>(y) * c.toW + x;
                    if (before[at] == after[at]) continue;
                    const bool sent = std::any_of(spans.begin(), spans.end(), [&](const SharpScaler::RowSpan& s) {
                        return s.first <= y && y <= s.last && s.left <= x && x < s.right;
                    });
                    ASSERT_TRUE(sent) << "changed at " << x << "," << y << " but not in a span";
                }
            }
        }
    }
}

// The window's own sizes, 1440 x 1080 and 2880 x 2160, with the game's picture.
TEST(SharpScaler, TheWindowsSizesAreAsDefined) {
    const std::vector<uint32_t> picture = runsOfColours(800, 600, 9);
    for (int toH : {1080, 2160}) {
        EXPECT_EQ(scaled(picture, 800, 600, toH * 4 / 3, toH, toH * 4 / 3),
                  byDefinition(picture, 800, 600, toH * 4 / 3, toH))
            << toH;
    }
}

} // namespace
