// The flame ramp and the fire filter.
#include "game/gfx/crash_flames.h"

#include <algorithm>

#include "game/gfx/bike_model.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "kit/point_batch.h"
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

namespace {

// The filter over one row, its points either the kit's calls or a batch of
// them. Inlined, so that the batch's page and counts stay in registers: a
// byte written to the page could otherwise be any of them.
template <class Points>
[[gnu::always_inline]] inline void filterRow(Points& points, int16_t row, int16_t fromX, int16_t toX) {
    for (int x = fromX + 1; x <= toX - 1; ++x) {
        const int16_t px = static_cast<int16_t>(x);
        const int left = points.Get(static_cast<int16_t>(x - 1), row);
        const int right = points.Get(static_cast<int16_t>(x + 1), row);
        const int below = points.Get(px, static_cast<int16_t>(row + 1));
        // The average rounded to the nearest: a remainder of 1 down, of 2 up.
        const int v = (left + right + below + 1) / 3 - crashFlames().flameBias;
        if (v >= coolestFlame) points.Set(static_cast<int16_t>(v), px, row);
    }
}

} // namespace

void flameRow(int16_t row, int16_t fromX, int16_t toX) {
    // Four points a pixel: a row whose points all end before the machine's
    // next event goes in one batch, the same pixels and the same time.
    PointBatch batch;
    if (batch.Open(4 * int64_t{std::max(toX - fromX - 1, 0)})) {
        filterRow(batch, row, fromX, toX);
        batch.Close();
    } else {
        PointCalls calls;
        filterRow(calls, row, fromX, toX);
    }
}

void burnBike() {
    for (int pass = 1; pass <= 45; ++pass) {
        crashFlames().flameBias = RoundToInt16(RandomUnit() * 2);
        for (int16_t row = 525; row <= 600; ++row) flameRow(row, 160, 230);
    }
}
