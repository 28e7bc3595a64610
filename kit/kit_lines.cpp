// Straight lines, both ends drawn, clipped once to the screen.
//
// Step i (0..steps) of a line goes i pixels along its longer axis and
// round(i * minor / steps) along the shorter one, halves away from the start.
// The same rule gives the step where the line enters and leaves the screen,
// so the loop itself runs without a bounds check.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kit/kit_timing.h"
#include "kit/pixel_ops.h"
#include "kit/video_state.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); } // b > 0

struct LineRun {
    int64_t first = 0, last = -1; // steps inside the screen
};

// Steps i of 0..steps whose major coordinate start + dir * i lies in 0..limit.
void ClipMajor(LineRun& run, int start, int dir, int limit) {
    if (dir > 0) {
        run.first = std::max<int64_t>(run.first, -start);
        run.last = std::min<int64_t>(run.last, limit - start);
    } else {
        run.first = std::max<int64_t>(run.first, start - limit);
        run.last = std::min<int64_t>(run.last, start);
    }
}

// Steps whose minor offset floor((2 i minor + steps) / (2 steps)) lies in lo..hi.
void ClipMinor(LineRun& run, int64_t lo, int64_t hi, int64_t minor, int64_t steps) {
    if (lo > hi) {
        run.last = run.first - 1;
        return;
    }
    if (minor == 0) {
        if (lo > 0 || hi < 0) run.last = run.first - 1;
        return;
    }
    // offset(i) >= k  <=>  i >= ceil((2 k steps - steps) / (2 minor))
    run.first = std::max(run.first, CeilDiv(2 * lo * steps - steps, 2 * minor));
    run.last = std::min(run.last, CeilDiv(2 * (hi + 1) * steps - steps, 2 * minor) - 1);
}

} // namespace

void DrawLine(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t steps = xMajor ? dx : dy, minor = xMajor ? dy : dx;

    LineRun run{0, steps};
    // A line whose ends are on the screen lies on it: no clip to work out.
    if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) {
        int minorLo, minorHi; // allowed minor offsets
        if (xMajor) {
            ClipMajor(run, x1, sx, screenWidth - 1);
            minorLo = sy > 0 ? -y1 : y1 - (screenHeight - 1);
            minorHi = sy > 0 ? screenHeight - 1 - y1 : y1;
        } else {
            ClipMajor(run, y1, sy, screenHeight - 1);
            minorLo = sx > 0 ? -x1 : x1 - (screenWidth - 1);
            minorHi = sx > 0 ? screenWidth - 1 - x1 : x1;
        }
        if (steps == 0) {
            if (minorLo > 0 || minorHi < 0) run.last = -1;
        } else {
            ClipMinor(run, minorLo, minorHi, minor, steps);
        }
    }

    const int64_t count = run.last - run.first + 1;
    if (count > 0) {
        const int64_t twoSteps = 2 * std::max<int64_t>(steps, 1);
        const int64_t num = 2 * run.first * minor + std::max<int64_t>(steps, 1);
        const int64_t offset = num / twoSteps;
        const int64_t firstX = x1 + sx * (xMajor ? run.first : offset);
        const int64_t firstY = y1 + sy * (xMajor ? offset : run.first);
        const int64_t lastOffset = (2 * run.last * minor + std::max<int64_t>(steps, 1)) / twoSteps;
        const int64_t lastX = x1 + sx * (xMajor ? run.last : lastOffset);
        const int64_t lastY = y1 + sy * (xMajor ? lastOffset : run.last);
        MarkDrawn(static_cast<int>(std::min(firstY, lastY)), static_cast<int>(std::max(firstY, lastY)),
                  static_cast<int>(std::min(firstX, lastX)), static_cast<int>(std::max(firstX, lastX)));
        uint8_t* page = DrawingPage();
        const int64_t start = firstY * screenWidth + firstX;
        const int majorStride = xMajor ? sx : sy * screenWidth;
        const int minorStride = xMajor ? sy * screenWidth : sx;
        const uint8_t c = static_cast<uint8_t>(colour);
        if (minor == 0 && xMajor && mode == drawReplace) {
            // The ground line: one run of a row, written at once.
            std::memset(page + (sx > 0 ? start : start - (count - 1)), c, static_cast<size_t>(count));
        } else {
            WithDrawMode(mode, [&]<class Writer>() {
                int64_t at = start; // an index, so that no pointer steps past the page
                int64_t rem = num % twoSteps;
                const int64_t rise = 2 * minor;
                // Without a branch on the step aside, which a line at any
                // angle but 0 and 45 degrees takes at no steady beat.
                for (int64_t i = 0; i < count; ++i) {
                    Writer::Put(page + at, c);
                    rem += rise;
                    const bool aside = rem >= twoSteps;
                    rem -= aside ? twoSteps : 0;
                    at += majorStride + (aside ? minorStride : 0);
                }
            });
        }
    }
    KitWorkDone(KitWork::line, std::max<int64_t>(count, 0));
}
