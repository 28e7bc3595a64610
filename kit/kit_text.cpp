// Text in the 8 x 14 font: every pixel of every cell is written, glyph pixels
// in the foreground, the rest in the background, so a text erases its box.
#include <algorithm>
#include <array>
#include <cstring>

#include "kit/kit_timing.h"
#include "kit/font.h"
#include "kit/pixel_ops.h"
#include "kit/video_state.h"

namespace {

// For each glyph row, its eight pixels as bytes 0xFF (lit) or 0 of one
// word, in the order they lie in memory: left to right upright, right to
// left turned over.
using RowMasks = std::array<uint64_t, 256>;
const RowMasks& LitMasks(bool upsideDown) {
    static const auto masks = [] {
        std::array<RowMasks, 2> m{};
        for (int bits = 0; bits < 256; ++bits) {
            uint8_t upright[fontWidth], turned[fontWidth];
            for (int col = 0; col < fontWidth; ++col) {
                const uint8_t lit = (bits >> (7 - col)) & 1 ? 0xFF : 0;
                upright[col] = lit;
                turned[fontWidth - 1 - col] = lit;
            }
            std::memcpy(&m[0][static_cast<size_t>(bits)], upright, fontWidth);
            std::memcpy(&m[1][static_cast<size_t>(bits)], turned, fontWidth);
        }
        return m;
    }();
    return masks[upsideDown ? 1 : 0];
}

// Pixel (i, j) of the upright box goes to (x + i, y + j), or turned through
// 180 degrees to (x - i, y - 1 - j). Clipped once to the visible part.
void DrawTextBox(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int x, int y,
                 bool upsideDown) {
    const int width = static_cast<int>(std::min<size_t>(text.size(), 1u << 20)) * fontWidth;
    const int iLo = upsideDown ? std::max(0, x - (screenWidth - 1)) : std::max(0, -x);
    const int iHi = upsideDown ? std::min(width, x + 1) : std::min(width, screenWidth - x);
    const int jLo = upsideDown ? std::max(0, y - screenHeight) : std::max(0, -y);
    const int jHi = upsideDown ? std::min(fontHeight, y) : std::min(fontHeight, screenHeight - y);
    int64_t visible = 0;
    if (iLo < iHi && jLo < jHi) {
        visible = int64_t{iHi - iLo} * (jHi - jLo);
        if (upsideDown) {
            MarkDrawn(y - jHi, y - 1 - jLo, x - (iHi - 1), x - iLo);
        } else {
            MarkDrawn(y + jLo, y + jHi - 1, x + iLo, x + iHi - 1);
        }
        uint8_t* page = DrawingPage();
        constexpr uint64_t everyByte = 0x0101010101010101ull;
        const uint64_t bgBytes = static_cast<uint8_t>(bg) * everyByte;
        const uint64_t change = static_cast<uint8_t>(fg ^ bg) * everyByte;
        const int firstCell = iLo / fontWidth, lastCell = (iHi - 1) / fontWidth;
        const RowMasks& masks = LitMasks(upsideDown);
        const int firstRow = upsideDown ? y - 1 - jLo : y + jLo;
        const int rowStep = upsideDown ? -screenWidth : screenWidth; // indices: no pointer leaves the page
        WithDrawMode(mode, [&]<class Writer>() {
            for (int cell = firstCell; cell <= lastCell; ++cell) {
                const GlyphRows& glyph = FontGlyph(static_cast<unsigned char>(text[cell]));
                // The visible columns of the cell, then where they lie in memory.
                const int cLo = std::max(0, iLo - cell * fontWidth);
                const int cHi = std::min(fontWidth, iHi - cell * fontWidth);
                const int mLo = upsideDown ? fontWidth - cHi : cLo;
                const int mHi = upsideDown ? fontWidth - cLo : cHi;
                int at = firstRow * screenWidth + x + (upsideDown ? -(cell + 1) * fontWidth + 1 : cell * fontWidth);
                for (int j = jLo; j < jHi; ++j, at += rowStep) {
                    const uint64_t pixels = bgBytes ^ (change & masks[glyph[j]]); // in memory order
                    if (mLo == 0 && mHi == fontWidth) {
                        Writer::Put8(page + at, pixels);
                    } else {
                        uint8_t each[fontWidth];
                        std::memcpy(each, &pixels, fontWidth);
                        for (int m = mLo; m < mHi; ++m) Writer::Put(page + (at + m), each[m]);
                    }
                }
            }
        });
    }
    KitWorkDone(KitWork::text, visible);
}

} // namespace

void DrawText(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y) {
    DrawTextBox(mode, fg, bg, text, x, y, false);
}

void DrawTextUpsideDown(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x,
                        int16_t y) {
    DrawTextBox(mode, fg, bg, text, x, y, true);
}
