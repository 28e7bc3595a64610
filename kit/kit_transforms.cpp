// The point-run transforms: whole-degree turns from a table of sines in units
// of 1/8192, moves, and scales in units of 1/256. Every product is floored on
// its own (arithmetic shifts) and results are kept as 16-bit values. In and
// out may be the same run: each point is read before it is written.
#include <array>
#include <cmath>
#include <numbers>

#include "kit/kit_timing.h"
#include "kit/kit.h"
#include "kit/numbers.h"

namespace {

struct SineTable {
    std::array<int32_t, 360> sine{}, cosine{};
};

const SineTable& Sines() {
    static const SineTable table = [] {
        SineTable t;
        for (int d = 0; d < 360; ++d) {
            const double a = d * std::numbers::pi / 180.0;
            t.sine[d] = static_cast<int32_t>(RoundHalfEven(8192.0 * std::sin(a)));
            t.cosine[d] = static_cast<int32_t>(RoundHalfEven(8192.0 * std::cos(a)));
        }
        return t;
    }();
    return table;
}

} // namespace

void RotatePoints(int16_t n, int16_t xc, int16_t yc, int16_t degrees, const Point2* in,
                  Point2* out) {
    const int turn = ((degrees % 360) + 360) % 360;
    const int32_t s = Sines().sine[turn], c = Sines().cosine[turn];
    for (int k = 0; k < n; ++k) {
        const int32_t dx = in[k].x - xc, dy = in[k].y - yc;
        const int32_t x = xc + ((c * dx) >> 13) - ((s * dy) >> 13);
        const int32_t y = yc + ((s * dx) >> 13) + ((c * dy) >> 13);
        out[k] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    KitWorkDone(KitWork::rotate, n > 0 ? n : 0);
}

void TranslatePoints(int16_t n, int16_t dx, int16_t dy, const Point2* in, Point2* out) {
    for (int k = 0; k < n; ++k) {
        out[k] = {static_cast<int16_t>(in[k].x + dx), static_cast<int16_t>(in[k].y + dy)};
    }
    KitWorkDone(KitWork::translate, n > 0 ? n : 0);
}

void ScalePoints(int16_t n, int16_t sx, int16_t sy, const Point2* in, Point2* out) {
    for (int k = 0; k < n; ++k) {
        const int32_t x = (int32_t{in[k].x} * sx) >> 8, y = (int32_t{in[k].y} * sy) >> 8;
        out[k] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    KitWorkDone(KitWork::scale, n > 0 ? n : 0);
}
