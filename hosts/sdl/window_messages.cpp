/*
 * Keeps one timed message and draws it over a copy of the picture. Show sets the text and its
 * deadline, and Over asks Showing, which drops the text once the deadline is reached, before it
 * composes the copy. Appearing and expiring both set changed_, which ChangedSinceAsked hands out
 * once and clears. There is no timer: a message expires only when a call brings a late enough
 * nowMs.
 */
#include "hosts/sdl/window_messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "hosts/sdl/window_layout.h"
#include "kit/font.h"

namespace {

constexpr int textScale = 2;
constexpr int margin = 8;
constexpr int bandHeight = fontHeight * textScale + 2 * margin;
// The band ends 16 rows above the picture's bottom edge, at row 584.
constexpr int bandTop = pictureHeight - bandHeight - 16;

} // namespace

void WindowMessages::Show(std::string text, uint64_t nowMs) {
    text_ = std::move(text);
    untilMs_ = nowMs + windowMessageMs;
    changed_ = true;
}

bool WindowMessages::Showing(uint64_t nowMs) {
    // The deadline itself is already too late: a message shown at 1000 is seen up to 2999 and
    // dropped at 3000.
    if (!text_.empty() && nowMs >= untilMs_) {
        text_.clear();
        changed_ = true;
    }
    return !text_.empty();
}

bool WindowMessages::ChangedSinceAsked() { return std::exchange(changed_, false); }

// The results may point into composed_ and rows_, which the next message drawn overwrites. A null
// rowsChanged stays null.
const uint32_t* WindowMessages::Over(const uint32_t* picture, uint64_t nowMs, const uint8_t*& rowsChanged) {
    if (picture == nullptr || !Showing(nowMs)) return picture;
    composed_.assign(picture, picture + static_cast<size_t>(pictureWidth) * pictureHeight);
    DrawWindowMessage(text_, composed_.data());
    if (rowsChanged != nullptr) {
        // The band's rows are drawn again with every picture: what lies under it may have changed.
        rows_.assign(rowsChanged, rowsChanged + pictureHeight);
        std::fill(rows_.begin() + bandTop, rows_.begin() + bandTop + bandHeight, uint8_t{1});
        rowsChanged = rows_.data();
    }
    return composed_.data();
}

void DrawWindowMessage(const std::string& text, uint32_t* picture) {
    // As many characters as fit, the end kept: the end of a path says most.
    constexpr int cell = fontWidth * textScale;
    constexpr size_t most = (pictureWidth - 2 * margin) / cell;
    // The dots take three of the cells, so a shortened text fills exactly most cells.
    const std::string shown = text.size() <= most ? text : "..." + text.substr(text.size() - (most - 3));
    for (int y = bandTop; y < bandTop + bandHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            uint32_t& p = picture[static_cast<size_t>(y) * pictureWidth + x];
            // The mask drops bits shifted in from the neighbouring channel: 0xFF8040 becomes
            // 0x3FE010, then 0x3F2010.
            p = (p >> 2) & 0x3F3F3Fu; // a quarter of the picture's light shows through
        }
    const int left = (pictureWidth - static_cast<int>(shown.size()) * cell) / 2;
    const int top = bandTop + margin;
    for (size_t c = 0; c < shown.size(); ++c) {
        const GlyphRows& glyph = FontGlyph(static_cast<unsigned char>(shown[c]));
        for (int row = 0; row < fontHeight; ++row)
            for (int bit = 0; bit < fontWidth; ++bit) {
                // The high bit is the leftmost pixel; each set bit becomes a 2 x 2 block.
                if ((glyph[static_cast<size_t>(row)] & (0x80 >> bit)) == 0) continue;
                const int x0 = left + static_cast<int>(c) * cell + bit * textScale;
                const int y0 = top + row * textScale;
                for (int y = y0; y < y0 + textScale; ++y)
                    for (int x = x0; x < x0 + textScale; ++x)
                        picture[static_cast<size_t>(y) * pictureWidth + x] = 0xFFFFFFu;
            }
    }
}

// Made at the first call and shared by all callers.
WindowMessages& TheWindowMessages() {
    static WindowMessages messages;
    return messages;
}
