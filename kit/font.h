// The kit's 8 x 14 font: one byte a row, row 0 on top, bit 7 the leftmost
// pixel. Capitals and digits stand in rows 2 to 10, descenders reach row 12.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/kit_types.h"

using GlyphRows = std::array<uint8_t, fontHeight>;

inline constexpr int firstGlyph = 32;  // space
inline constexpr int lastGlyph = 126;  // tilde

// The cell of a character; characters outside 32..126 are blank cells.
const GlyphRows& FontGlyph(unsigned char c);

// Calls lit(x, y) for every lit pixel of text set in the font from (0, 0),
// row by row: for whoever draws the font somewhere other than the card.
template <class LitPixel>
void ForEachLitFontPixel(std::string_view text, LitPixel&& lit) {
    for (int y = 0; y < fontHeight; ++y)
        for (size_t c = 0; c < text.size(); ++c) {
            const uint8_t bits = FontGlyph(static_cast<unsigned char>(text[c]))[static_cast<size_t>(y)];
            for (int bit = 0; bit < fontWidth; ++bit)
                if ((bits & (0x80 >> bit)) != 0) lit(static_cast<int>(c) * fontWidth + bit, y);
        }
}
