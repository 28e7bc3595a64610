// Circle outlines and discs from one midpoint rasterisation, so that a disc
// covers exactly the outline of the circle of the same radius: the wheels and
// the head are drawn as both.
#include <algorithm>
#include <vector>

#include "kit/kit_timing.h"
#include "kit/pixel_ops.h"
#include "kit/video_state.h"

namespace {

struct NoPixel { // mode 0: the card still walks the outline
    static void Put(uint8_t*, uint8_t) {}
};

// Calls visit(x, y) for the points of the first octant, x from 0 while x <= y.
template <class Visit>
void ForOctant(int r, Visit&& visit) {
    int x = 0, y = r, d = 1 - r;
    while (x <= y) {
        visit(x, y);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

bool BoxOnScreen(int xc, int yc, int r) {
    return xc - r >= 0 && xc + r < screenWidth && yc - r >= 0 && yc + r < screenHeight;
}

template <class Writer, bool clip>
int64_t PutOutline(uint8_t* page, uint8_t c, int xc, int yc, int r) {
    int64_t written = 0;
    auto put = [&](int dx, int dy) {
        const int x = xc + dx, y = yc + dy;
        if (clip && !OnScreen(x, y)) return;
        Writer::Put(page + y * screenWidth + x, c);
        ++written;
    };
    if (r == 0) {
        put(0, 0);
        return written;
    }
    // Each pixel of the outline once: the axis and diagonal points have only
    // four mirror images, the rest eight.
    ForOctant(r, [&](int x, int y) {
        if (x == 0) {
            put(0, y), put(0, -y), put(y, 0), put(-y, 0);
        } else if (x == y) {
            put(x, y), put(-x, y), put(x, -y), put(-x, -y);
        } else {
            put(x, y), put(-x, y), put(x, -y), put(-x, -y);
            put(y, x), put(-y, x), put(y, -x), put(-y, -x);
        }
    });
    return written;
}

} // namespace

void DrawCircle(int16_t mode, int16_t colour, int16_t xc, int16_t yc, int16_t r) {
    int64_t written = 0;
    if (r >= 0) {
        uint8_t* page = DrawingPage();
        const uint8_t c = static_cast<uint8_t>(colour);
        const int top = std::max(yc - r, 0), bottom = std::min(yc + r, screenHeight - 1);
        const int left = std::max(xc - r, 0), right = std::min(xc + r, screenWidth - 1);
        if (top <= bottom && left <= right) MarkDrawn(top, bottom, left, right);
        const bool inside = BoxOnScreen(xc, yc, r);
        WithDrawMode(mode, [&]<class Writer>() {
            written = inside ? PutOutline<Writer, false>(page, c, xc, yc, r)
                             : PutOutline<Writer, true>(page, c, xc, yc, r);
        });
        if (mode == drawNothing) written = PutOutline<NoPixel, true>(page, c, xc, yc, r);
    }
    KitWorkDone(KitWork::circle, written);
}

void DrawFilledCircle(int16_t mode, int16_t colour, int16_t xc, int16_t yc, int16_t r) {
    int64_t written = 0;
    if (r >= 0) {
        // Half width of each row: the outermost outline pixel of that row.
        std::vector<int>& halfWidth = video().discHalfWidths;
        halfWidth.assign(static_cast<size_t>(r) + 1, 0);
        ForOctant(r, [&](int x, int y) {
            halfWidth[y] = std::max(halfWidth[y], x);
            halfWidth[x] = std::max(halfWidth[x], y);
        });
        uint8_t* page = DrawingPage();
        const uint8_t c = static_cast<uint8_t>(colour);
        const int top = std::max(yc - r, 0), bottom = std::min(yc + r, screenHeight - 1);
        for (int y = top; y <= bottom; ++y) {
            const int w = halfWidth[std::abs(y - yc)];
            const int left = std::max(xc - w, 0), right = std::min(xc + w, screenWidth - 1);
            if (left > right) continue;
            written += right - left + 1;
            MarkDrawn(y, y, left, right);
            uint8_t* row = page + y * screenWidth;
            WithDrawMode(mode, [&]<class Writer>() {
                for (int x = left; x <= right; ++x) Writer::Put(row + x, c);
            });
        }
    }
    KitWorkDone(KitWork::disc, written);
}
