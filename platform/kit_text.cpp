// Text in the 8 x 14 font: every pixel of every cell is written, glyph pixels
// in the foreground, the rest in the background, so a text erases its box.
#include <algorithm>

#include "platform/clock.h"
#include "platform/font.h"
#include "platform/machine_profile.h"
#include "platform/pixel_ops.h"
#include "platform/video_state.h"

namespace {

// Pixel (i, j) of the upright box goes to (x + i, y + j), or turned through
// 180 degrees to (x - i, y - 1 - j). Clipped once to the visible part.
void DrawTextBox(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int x, int y,
                 bool upsideDown) {
    const int width = static_cast<int>(std::min<size_t>(text.size(), 1u << 20)) * fontWidth;
    const int dir = upsideDown ? -1 : 1;
    const int iLo = upsideDown ? std::max(0, x - (screenWidth - 1)) : std::max(0, -x);
    const int iHi = upsideDown ? std::min(width, x + 1) : std::min(width, screenWidth - x);
    const int jLo = upsideDown ? std::max(0, y - screenHeight) : std::max(0, -y);
    const int jHi = upsideDown ? std::min(fontHeight, y) : std::min(fontHeight, screenHeight - y);
    int64_t visible = 0;
    if (iLo < iHi && jLo < jHi) {
        visible = int64_t{iHi - iLo} * (jHi - jLo);
        uint8_t* page = PageMemory(video.drawPage);
        const uint8_t colours[2] = {static_cast<uint8_t>(bg), static_cast<uint8_t>(fg)};
        WithDrawMode(mode, [&]<class Writer>() {
            for (int j = jLo; j < jHi; ++j) {
                const int screenY = upsideDown ? y - 1 - j : y + j;
                uint8_t* p = page + screenY * screenWidth + x + dir * iLo;
                for (int i = iLo; i < iHi; ++i, p += dir) {
                    const uint8_t bits = FontGlyph(static_cast<unsigned char>(text[i >> 3]))[j];
                    Writer::Put(p, colours[(bits >> (7 - (i & 7))) & 1]);
                }
            }
        });
    }
    AdvanceClock(profile::textCall + profile::textPixel * visible);
}

} // namespace

void DrawText(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y) {
    DrawTextBox(mode, fg, bg, text, x, y, false);
}

void DrawTextUpsideDown(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x,
                        int16_t y) {
    DrawTextBox(mode, fg, bg, text, x, y, true);
}
