#include "program/clip_frames.h"

#include <algorithm>
#include <array>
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

namespace {

// Calls f(row of now, row of before or nullptr, width) for each row of place.
template <typename F>
void forRows(const uint8_t* before, const uint8_t* now, const ClipRect& place, F f) {
    for (int y = 0; y < place.h; ++y) {
        const size_t at = static_cast<size_t>(place.y + y) * screenWidth + place.x;
        f(y, now + at, before != nullptr ? before + at : nullptr);
    }
}

} // namespace

void MakeClipFrameImage(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                        const ScanOutColours& nowColours, const ClipRect& place, ClipFrameImage& image) {
    const bool samePalette = beforeColours == nowColours;
    const auto unchanged = [&](uint8_t was, uint8_t is) {
        return samePalette ? was == is : beforeColours[was] == nowColours[is];
    };
    // Which indices the pixels show, all of them and the changed ones; and
    // how often the colour changes from one pixel to the next, written as
    // they are and with the unchanged ones left: LZW codes runs, and the
    // fewer changes, the fewer codes.
    std::array<bool, 256> shown{}, shownChanged{};
    int64_t steps = 0, stepsLeaving = 0;
    constexpr uint32_t left = 0xFF000000u; // no colour of the table
    uint32_t last = left, lastLeaving = left;
    forRows(before, now, place, [&](int, const uint8_t* is, const uint8_t* was) {
        for (int x = 0; x < place.w; ++x) {
            const bool same = was != nullptr && unchanged(was[x], is[x]);
            const uint32_t colour = nowColours[is[x]];
            const uint32_t leaving = same ? left : colour;
            shown[is[x]] = true;
            if (!same) shownChanged[is[x]] = true;
            steps += colour != last;
            stepsLeaving += leaving != lastLeaving;
            last = colour;
            lastLeaving = leaving;
        }
    });
    const auto tableOf = [&](const std::array<bool, 256>& which, std::array<uint8_t, 256>& entry) {
        // Each colour once, in the order of the indices that show it first.
        image.colours.clear();
        for (int i = 0; i < 256; ++i) {
            if (!which[i]) continue;
            const auto found = std::find(image.colours.begin(), image.colours.end(), nowColours[i]);
            entry[i] = static_cast<uint8_t>(found - image.colours.begin());
            if (found == image.colours.end()) image.colours.push_back(nowColours[i]);
        }
    };
    std::array<uint8_t, 256> entry{};
    image.unchanged.reset();
    if (stepsLeaving < steps) {
        tableOf(shownChanged, entry);
        // 256 colours and one entry more would not fit.
        if (image.colours.size() < 256) {
            image.unchanged = static_cast<uint8_t>(image.colours.size());
            image.colours.push_back(0);
        }
    }
    if (!image.unchanged) tableOf(shown, entry);
    size_t entries = 2;
    while (entries < image.colours.size()) entries *= 2;
    image.colours.resize(entries, 0);

    image.indices.resize(static_cast<size_t>(place.w) * place.h);
    forRows(before, now, place, [&](int y, const uint8_t* is, const uint8_t* was) {
        uint8_t* to = image.indices.data() + static_cast<size_t>(y) * place.w;
        if (!image.unchanged) {
            for (int x = 0; x < place.w; ++x) to[x] = entry[is[x]];
            return;
        }
        const uint8_t keep = *image.unchanged;
        for (int x = 0; x < place.w; ++x) to[x] = unchanged(was[x], is[x]) ? keep : entry[is[x]];
    });
}
