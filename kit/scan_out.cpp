// The scan-out: the shown page through the DAC into RGB pixels.
#include "kit/scan_out.h"

#include <array>
#include <cstring>

ScanOutColours ScanOutColoursOf(const VideoState& card, PixelFormat format) {
    ScanOutColours colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const DacColour& c = card.dac[i];
        const uint32_t r = DacTo8Bit(c.red), g = DacTo8Bit(c.green), b = DacTo8Bit(c.blue);
        switch (format) {
        case PixelFormat::xrgb8888: colours[i] = r << 16 | g << 8 | b; break;
        case PixelFormat::rgba8888: {
            const std::array<uint8_t, 4> bytes = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                  static_cast<uint8_t>(b), 255};
            std::memcpy(&colours[i], bytes.data(), bytes.size()); // in memory order, whatever the machine's
            break;
        }
        }
    }
    return colours;
}

const uint8_t* ShownPageMemory(const VideoState& card) {
    return card.memory.data() + static_cast<size_t>(card.shownPage & 1) * pageBytes;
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

