// The VGA DAC: its default 256-colour palette and its two ports.
#include <array>

#include "kit/kit.h"
#include "kit/kit_timing.h"
#include "kit/video_state.h"

namespace {

constexpr DacColour Colour(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// The 24 hues from blue through magenta, red, yellow, green and cyan back
// towards blue, made of five levels from the weakest to the strongest.
void AddHueWheel(std::array<DacColour, 256>& pal, int& next, const std::array<int, 5>& level) {
    const int lo = level[0], hi = level[4];
    for (int k = 0; k < 4; ++k) pal[next++] = Colour(level[k], lo, hi);     // blue to magenta
    for (int k = 4; k > 0; --k) pal[next++] = Colour(hi, lo, level[k]);     // magenta to red
    for (int k = 0; k < 4; ++k) pal[next++] = Colour(hi, level[k], lo);     // red to yellow
    for (int k = 4; k > 0; --k) pal[next++] = Colour(level[k], hi, lo);     // yellow to green
    for (int k = 0; k < 4; ++k) pal[next++] = Colour(lo, hi, level[k]);     // green to cyan
    for (int k = 4; k > 0; --k) pal[next++] = Colour(lo, level[k], hi);     // cyan to blue
}

std::array<DacColour, 256> BuildDefaultPalette() {
    std::array<DacColour, 256> pal{};
    // The 16 colours of the text modes.
    const int ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                            {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                            {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) pal[i] = Colour(ega[i][0], ega[i][1], ega[i][2]);
    const int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) pal[16 + i] = Colour(grey[i], grey[i], grey[i]);
    // Three intensities, each in three saturations.
    const std::array<int, 5> levels[9] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int next = 32;
    for (const auto& level : levels) AddHueWheel(pal, next, level);
    // 248..255 stay black.
    return pal;
}

} // namespace

const std::array<DacColour, 256>& DefaultPalette() {
    static const std::array<DacColour, 256> palette = BuildDefaultPalette();
    return palette;
}

void WritePort(uint16_t port, uint8_t value) {
    if (port == dacWriteIndexPort) {
        video().dacIndex = value;
        video().dacComponent = 0;
    } else if (port == dacDataPort) {
        DacColour& entry = video().dac[video().dacIndex];
        const uint8_t component = value & 0x3F;
        if (video().dacComponent == 0) entry.red = component;
        else if (video().dacComponent == 1) entry.green = component;
        else entry.blue = component;
        if (++video().dacComponent == 3) {
            video().dacComponent = 0;
            ++video().dacIndex; // wraps from 255 to 0
        }
    }
    KitWorkDone(KitWork::portWrite);
}
