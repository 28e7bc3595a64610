// Centred texts in the game's colour codes, palette entries, and texts that
// dissolve in pixel by pixel.
#include "game/gfx/text.h"

#include <cstdint>
#include <vector>

#include "kit/kit.h"
#include "pc/random.h"
#include "kit/numbers.h"

void drawCentredText(int16_t colourCode, std::string_view text, int16_t centreX, int16_t topY) {
    // 8 x length is even, so the half width is a whole number of pixels.
    const int16_t left = Saturate16(int64_t{centreX} - int64_t{4} * static_cast<int64_t>(text.size()));
    int16_t foreground = colourCode;
    int16_t background = 0;
    if (colourCode == -1) {
        foreground = 0;
        background = 15;
    } else if (colourCode == -2) {
        foreground = 0;
        background = 1;
    }
    DrawText(drawReplace, foreground, background, text, left, topY);
}

void setDacEntry(int16_t index, int16_t red, int16_t green, int16_t blue) {
    // Only the low byte of each value reaches the DAC.
    WritePort(dacWriteIndexPort, static_cast<uint8_t>(index & 0xFF));
    WritePort(dacDataPort, static_cast<uint8_t>(red & 0xFF));
    WritePort(dacDataPort, static_cast<uint8_t>(green & 0xFF));
    WritePort(dacDataPort, static_cast<uint8_t>(blue & 0xFF));
}

namespace {

struct DissolveEntry {
    int16_t sx = 0;
    int16_t sy = 0;
    int16_t colour = 0; // 0 once the pixel has been drawn
};

// Room for entries 0 to 10000: a box of up to 73 characters always fits.
constexpr int dissolveListSize = 10001;

} // namespace

void dissolveText(std::string_view text, int16_t colour, int16_t x, int16_t y, int16_t delay) {
    std::vector<DissolveEntry> dissolveList;
    dissolveList.reserve(dissolveListSize);

    // The scratch copy in black on black: it only tells which pixels are lit.
    setDacEntry(255, 0, 0, 0);
    DrawText(drawReplace, 255, 0, text, 1, 1);

    const int boxRight = 8 * static_cast<int>(text.size());
    for (int sx = 0; sx <= boxRight; ++sx) {
        for (int sy = 0; sy <= 16; ++sy) {
            const int16_t found = GetPoint(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
            // A full list takes no more pixels rather than writing past its end.
            if (found != 0 && static_cast<int>(dissolveList.size()) < dissolveListSize) {
                dissolveList.push_back({static_cast<int16_t>(sx), static_cast<int16_t>(sy), found});
            }
        }
    }

    const int count = static_cast<int>(dissolveList.size());
    for (int drawn = 0; drawn < count; ++drawn) {
        int k = 0;
        do {
            k = static_cast<int>(RandomUnit() * count);
            if (k >= count) k = count - 1; // r x count can round up to count itself
        } while (dissolveList[static_cast<size_t>(k)].colour == 0);
        DissolveEntry& entry = dissolveList[static_cast<size_t>(k)];
        SetPoint(drawReplace, colour, Saturate16(int64_t{x} + entry.sx), Saturate16(int64_t{y} + entry.sy));
        WaitRetrace(delay);
        entry.colour = 0;
    }
}
