// The 8 x 14 font's metrics: what lines up with what, so that texts stacked
// 14 pixels apart never touch and every character sits on one base line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kit/font.h"

namespace {

// A row is nonzero when at least one of its pixels is lit; -1 stands for a glyph with none.
int TopRow(const GlyphRows& g) {
    for (int r = 0; r < 14; ++r) if (g[r]) return r;
    return -1;
}
int BottomRow(const GlyphRows& g) {
    for (int r = 13; r >= 0; --r) if (g[r]) return r;
    return -1;
}

TEST(Font, EveryPrintableGlyphHasPixelsAndKeepsItsBorderRowsDark) {
    std::set<GlyphRows> seen;
    for (int c = firstGlyph; c <= lastGlyph; ++c) {
        const GlyphRows& g = FontGlyph(static_cast<unsigned char>(c));
        // Lit rows thus lie between 2 and 12. With texts stacked 14 pixels apart, the next one
        // starts no higher than row 14 + 2 = 16, which leaves rows 13 to 15 dark between them.
        EXPECT_EQ(g[0] | g[1] | g[13], 0) << "'" << char(c) << "'";
        if (c == ' ') {
            EXPECT_EQ(TopRow(g), -1);
        } else {
            EXPECT_NE(TopRow(g), -1) << "'" << char(c) << "' is blank";
        }
        EXPECT_TRUE(seen.insert(g).second) << "'" << char(c) << "' looks like another glyph";
    }
}

TEST(Font, CapitalsAndDigitsStandInRowsTwoToTen) {
    for (char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789")) {
        const GlyphRows& g = FontGlyph(static_cast<unsigned char>(c));
        EXPECT_EQ(TopRow(g), 2) << c;
        EXPECT_EQ(BottomRow(g), 10) << c;
    }
    // Q is left out of the string above because its tail goes down to row 12.
    EXPECT_EQ(TopRow(FontGlyph('Q')), 2);
    EXPECT_EQ(BottomRow(FontGlyph('Q')), 12);
}

TEST(Font, DescendersReachRowTwelveAndTheRestSitOnTheBaseLine) {
    const std::string descenders = "gjpqy,";
    // The comma is checked here alone: the loop below runs over letters and skips the other five.
    for (char c : descenders) EXPECT_EQ(BottomRow(FontGlyph(static_cast<unsigned char>(c))), 12) << c;
    for (char c = 'a'; c <= 'z'; ++c) {
        if (descenders.find(c) == std::string::npos) {
            EXPECT_EQ(BottomRow(FontGlyph(static_cast<unsigned char>(c))), 10) << c;
        }
    }
}

TEST(Font, CharactersOutsideThePrintableRangeAreBlank) {
    // Values from 128 up would be negative in a signed char, hence the cast.
    for (int c : {0, 13, 27, 31, 127, 128, 200, 255}) {
        EXPECT_EQ(TopRow(FontGlyph(static_cast<unsigned char>(c))), -1) << c;
    }
}

} // namespace
