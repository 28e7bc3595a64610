#include "hosts/sdl/paused_picture.h"

#include <string_view>
#include <utility>

#include "hosts/sdl/window_layout.h"
#include "kit/font.h"

void DrawPausedPicture(const uint32_t* picture, std::vector<uint32_t>& out) {
    const size_t count = static_cast<size_t>(pictureWidth) * pictureHeight;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = Dimmed(picture[i]);
    constexpr std::string_view text = "Paused";
    constexpr int cell = fontWidth * pausedTextScale;
    const int left = (pictureWidth - static_cast<int>(text.size()) * cell) / 2;
    const int top = (pictureHeight - fontHeight * pausedTextScale) / 2;
    // A dark shadow one font pixel down and right keeps the letters legible on white.
    for (const auto& [offset, colour] : {std::pair{pausedTextScale, 0x000000u}, std::pair{0, 0xFFFFFFu}}) {
        for (size_t c = 0; c < text.size(); ++c) {
            const GlyphRows& glyph = FontGlyph(static_cast<unsigned char>(text[c]));
            for (int row = 0; row < fontHeight; ++row) {
                for (int bit = 0; bit < fontWidth; ++bit) {
                    if ((glyph[static_cast<size_t>(row)] & (0x80 >> bit)) == 0) continue;
                    const int x0 = left + static_cast<int>(c) * cell + bit * pausedTextScale + offset;
                    const int y0 = top + row * pausedTextScale + offset;
                    for (int y = y0; y < y0 + pausedTextScale; ++y)
                        for (int x = x0; x < x0 + pausedTextScale; ++x)
                            out[static_cast<size_t>(y) * pictureWidth + static_cast<size_t>(x)] = colour;
                }
            }
        }
    }
}
