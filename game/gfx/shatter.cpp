// The game-over shatter.
#include "game/gfx/shatter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/gfx/shatter_state.h"
#include "kit/kit.h"
#include "kit/point_batch.h"
#include "pc/keyboard.h"
#include "pc/timer.h"
#include "pc/random.h"
#include "pc/run_time_error.h"
#include "kit/numbers.h"
#include "game/app/game_state.h"

namespace {

struct FlyingPixel {
    int16_t currentX = 0, currentY = 0;
    int16_t startX = 0, startY = 0;
    float stepX = 0, stepY = 0;
};

constexpr int64_t holdTicks = 36; // two seconds of the 18.2 Hz timer

int boxSpan(int16_t first, int16_t last) { return last - first + 1; }

// A box that does not fit the list is a subscript out of range, as the
// run-time reports it, never a write or read beyond the list.
void checkFits(int count, const char* place) {
    if (count >= static_cast<int>(shatter().gameOverPixels.size()))
        RunTimeError("Subscript out of range", place);
}

int16_t pixelColour(int number) { return shatter().gameOverPixels[static_cast<size_t>(number)]; }

// Pixels from..to - 1 of a flight's frame, their points either the kit's
// calls or a batch of them (inlined: see crash_flames.cpp).
template <class Points>
[[gnu::always_inline]] inline void flyPixels(Points& points, std::vector<FlyingPixel>& pixels, size_t from,
                                             size_t to, int m, double direction) {
    for (size_t k = from; k < to; ++k) {
        FlyingPixel& p = pixels[k];
        points.Set(0, p.currentX, p.currentY);
        p.currentX = RoundToInt16(p.startX + direction * m * static_cast<double>(p.stepX));
        p.currentY = RoundToInt16(p.startY + direction * m * static_cast<double>(p.stepY));
        points.Set(pixelColour(static_cast<int>(k) + 1), p.currentX, p.currentY);
    }
}

// One frame of a flight: every pixel erased where it is and drawn m steps
// from its start. Two points a pixel: a run of pixels whose points all end
// before the machine's next event goes in one batch.
void flyFrame(std::vector<FlyingPixel>& pixels, int m, double direction) {
    constexpr size_t run = 64;
    for (size_t from = 0; from < pixels.size(); from += run) {
        const size_t to = std::min(pixels.size(), from + run);
        PointBatch batch;
        if (batch.Open(2 * static_cast<int64_t>(to - from))) {
            flyPixels(batch, pixels, from, to, m, direction);
            batch.Close();
        } else {
            PointCalls calls;
            flyPixels(calls, pixels, from, to, m, direction);
        }
    }
}

void hold() {
    const int64_t start = TimerTicks();
    while (TimerTicks() - start < holdTicks && !KeyWaiting()) {
    }
}

} // namespace

int16_t flightSteps(double largestDistance, int16_t divisor) {
    return RoundToInt16(largestDistance / divisor);
}

void captureBox(int16_t firstCol, int16_t firstRow, int16_t lastCol, int16_t lastRow) {
    const int width = boxSpan(firstCol, lastCol);
    const int height = boxSpan(firstRow, lastRow);
    if (width <= 0 || height <= 0) return;
    checkFits(width * height, "captureBox");
    int next = 1;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            shatter().gameOverPixels[static_cast<size_t>(next++)] =
                GetPoint(static_cast<int16_t>(firstCol - 1 + i), static_cast<int16_t>(firstRow - 1 + j));
}

void shatterText(int16_t firstCol, int16_t firstRow, int16_t lastCol, int16_t lastRow,
                 int16_t homeX, int16_t homeY, int16_t divisor) {
    const int width = boxSpan(firstCol, lastCol);
    const int height = boxSpan(firstRow, lastRow);
    if (width <= 0 || height <= 0) return;
    checkFits(width * height, "shatterText");
    // A divisor below 1 would make the pixels jump or divide by zero.
    if (divisor < 1) divisor = 1;

    std::vector<FlyingPixel> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    int16_t steps = 0;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            FlyingPixel& p = pixels[static_cast<size_t>(i) * static_cast<size_t>(height) + static_cast<size_t>(j)];
            const int toX = homeX + i;
            const int toY = homeY + j;
            // A start never shares a column or a row with its home.
            do {
                p.startX = static_cast<int16_t>(std::floor(RandomUnit() * 500) + 150);
                p.startY = static_cast<int16_t>(std::floor(RandomUnit() * 125) + 275);
            } while (p.startX == toX || p.startY == toY);
            p.currentX = p.startX;
            p.currentY = p.startY;
            p.stepX = static_cast<float>(toX - p.startX);
            p.stepY = static_cast<float>(toY - p.startY);
            if (std::fabs(p.stepX) / divisor > steps) steps = flightSteps(std::fabs(p.stepX), divisor);
            if (std::fabs(p.stepY) / divisor > steps) steps = flightSteps(std::fabs(p.stepY), divisor);
        }
    }
    // Steps of 0 mean every pixel already starts within 2 pixels of home on
    // both axes: one step takes them there and keeps the division defined.
    if (steps == 0) steps = 1;
    for (FlyingPixel& p : pixels) {
        p.stepX = static_cast<float>(static_cast<double>(p.stepX) / steps);
        p.stepY = static_cast<float>(static_cast<double>(p.stepY) / steps);
    }

    for (int m = 0; m <= steps; ++m) flyFrame(pixels, m, 1.0);

    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            const int number = i * height + j + 1;
            FlyingPixel& p = pixels[static_cast<size_t>(number - 1)];
            p.startX = p.currentX;
            p.startY = p.currentY;
            SetPoint(drawReplace, 0, p.currentX, p.currentY);
            SetPoint(drawReplace, pixelColour(number), static_cast<int16_t>(homeX + i),
                     static_cast<int16_t>(homeY + j));
        }
    }

    hold();

    for (int m = 0; m <= steps; ++m) flyFrame(pixels, m, -1.0);
}
