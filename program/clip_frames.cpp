#include "program/clip_frames.h"

#include <algorithm>
#include <cstring>

#include "kit/kit.h"

namespace {

// The first and last column of a row whose colour differs; false when none does.
bool changedColumns(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                    const ScanOutColours& nowColours, bool samePalette, int& first, int& last) {
    if (samePalette) {
        if (std::memcmp(before, now, screenWidth) == 0) return false;
        first = 0;
        while (before[first] == now[first]) ++first;
        last = screenWidth - 1;
        while (before[last] == now[last]) --last;
        return true;
    }
    first = -1;
    for (int x = 0; x < screenWidth; ++x) {
        if (beforeColours[before[x]] == nowColours[now[x]]) continue;
        if (first < 0) first = x;
        last = x;
    }
    return first >= 0;
}

} // namespace

ClipRect ChangedRect(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                     const ScanOutColours& nowColours) {
    const bool samePalette = beforeColours == nowColours;
    int left = screenWidth, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < screenHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * screenWidth;
        int first = 0, last = 0;
        if (!changedColumns(before + row, beforeColours, now + row, nowColours, samePalette, first, last)) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}
