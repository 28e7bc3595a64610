/*
 * Fills out with a dimmed copy of the picture, then draws the text over it in two passes, each lit
 * font pixel becoming a square block.
 */
#include "hosts/sdl/paused_picture.h"

#include <string_view>
#include <utility>

#include "hosts/sdl/window_layout.h"
#include "kit/font.h"

void DrawPausedPicture(const uint32_t* picture, std::vector<uint32_t>& out) {
    const size_t count = static_cast<size_t>(pictureWidth) * pictureHeight;
    out.resize(count);
    // White, 0xFFFFFF, becomes 0x3F3F3F + 0x1F1F1F = 0x5E5E5E.
    for (size_t i = 0; i < count; ++i) out[i] = Dimmed(picture[i]);
    constexpr std::string_view text = "Paused";
    const int left = (pictureWidth - static_cast<int>(text.size()) * fontWidth * pausedTextScale) / 2;
    const int top = (pictureHeight - fontHeight * pausedTextScale) / 2;
    // A dark shadow one font pixel down and right keeps the letters legible on white.
    for (const auto& [offset, colour] : {std::pair{pausedTextScale, 0x000000u}, std::pair{0, 0xFFFFFFu}}) {
        // The black pass comes first so that the white letters cover it. Nothing is clipped here:
        // the text with its shadow has to fit inside the picture.
        ForEachLitFontPixel(text, [&, offset = offset, colour = colour](int fontX, int fontY) {
            const int x0 = left + fontX * pausedTextScale + offset;
            const int y0 = top + fontY * pausedTextScale + offset;
            for (int y = y0; y < y0 + pausedTextScale; ++y)
                for (int x = x0; x < x0 + pausedTextScale; ++x)
                    out[static_cast<size_t>(y) * pictureWidth + static_cast<size_t>(x)] = colour;
        });
    }
}
