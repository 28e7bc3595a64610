// The kit's 8 x 14 font: one byte a row, row 0 on top, bit 7 the leftmost
// pixel. Capitals and digits stand in rows 2 to 10, descenders reach row 12.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"

using GlyphRows = std::array<uint8_t, fontHeight>;

inline constexpr int firstGlyph = 32;  // space
inline constexpr int lastGlyph = 126;  // tilde

// The cell of a character; characters outside 32..126 are blank cells.
const GlyphRows& FontGlyph(unsigned char c);
