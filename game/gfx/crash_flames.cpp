// The flame ramp and the fire filter.
#include "game/gfx/crash_flames.h"

#include "game/gfx/bike_model.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "pc/random.h"
#include "kit/numbers.h"
#include "game/app/game_state.h"

namespace {
constexpr int16_t coolestFlame = 16; // the filter writes only values above the ground's 15
}

void setCrashPalette() {
    for (int16_t i = 17; i <= 46; ++i) setDacEntry(i, static_cast<int16_t>(2 * i - 32), 0, 0);
    for (int16_t i = 47; i <= 77; ++i) setDacEntry(i, 60, static_cast<int16_t>(2 * i - 92), 0);
    for (int16_t i = 78; i <= 108; ++i) setDacEntry(i, 60, 60, static_cast<int16_t>(2 * i - 154));
    for (int16_t i = 109; i <= 255; ++i) setDacEntry(i, 60, 60, 60);
    bike().crashPaletteOn = 1;
}

void flameRow(int16_t row, int16_t fromX, int16_t toX) {
    for (int x = fromX + 1; x <= toX - 1; ++x) {
        const int16_t px = static_cast<int16_t>(x);
        const int left = GetPoint(static_cast<int16_t>(x - 1), row);
        const int right = GetPoint(static_cast<int16_t>(x + 1), row);
        const int below = GetPoint(px, static_cast<int16_t>(row + 1));
        // The average rounded to the nearest: a remainder of 1 down, of 2 up.
        const int v = (left + right + below + 1) / 3 - crashFlames().flameBias;
        if (v >= coolestFlame) SetPoint(drawReplace, static_cast<int16_t>(v), px, row);
    }
}

void burnBike() {
    for (int pass = 1; pass <= 45; ++pass) {
        crashFlames().flameBias = RoundToInt16(RandomUnit() * 2);
        for (int16_t row = 525; row <= 600; ++row) flameRow(row, 160, 230);
    }
}
