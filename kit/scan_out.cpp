// The scan-out: the shown page through the DAC into RGB pixels.
#include "kit/scan_out.h"

#include <array>
#include <cstring>

ScanOutColours ScanOutColoursOf(const VideoState& card) {
    ScanOutColours colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const DacColour& c = card.dac[i];
        colours[i] = DacTo8Bit(c.red) << 16 | DacTo8Bit(c.green) << 8 | DacTo8Bit(c.blue);
    }
    return colours;
}

const uint8_t* ShownPageMemory(const VideoState& card) {
    return card.memory.data() + (card.shownPage & 1) * pageBytes;
}

void ScanOutRows(const VideoState& card, const ScanOutColours& colours, int firstRow, int rowCount,
                 uint32_t* pixels) {
    // The game's pictures are mostly long runs of one colour: eight pixels
    // of one index are looked up once and stored as a run.
    static_assert(screenWidth % 8 == 0);
    const int first = firstRow * screenWidth;
    const int end = (firstRow + rowCount) * screenWidth;
    const uint8_t* page = ShownPageMemory(card);
    for (int i = first; i < end; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, page + i, sizeof eight);
        if (eight == page[i] * 0x0101010101010101ull) {
            const uint32_t colour = colours[page[i]];
            for (int k = 0; k < 8; ++k) pixels[i + k] = colour;
        } else {
            for (int k = 0; k < 8; ++k) pixels[i + k] = colours[page[i + k]];
        }
    }
}

void ScanOutPicture(const VideoState& card, uint32_t* pixels) {
    ScanOutRows(card, ScanOutColoursOf(card), 0, screenHeight, pixels);
}

std::vector<uint32_t> ScanOutPicture(const VideoState& card) {
    std::vector<uint32_t> pixels(static_cast<size_t>(screenWidth) * screenHeight);
    ScanOutPicture(card, pixels.data());
    return pixels;
}

