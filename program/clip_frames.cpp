#include "program/clip_frames.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/kit.h"

namespace {

// Eight bytes at once.
uint64_t Eight(const uint8_t* at) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, at, 8);
    return bytes;
}

// The palette entries whose colour changed, when they are few enough to be
// looked for one by one.
struct ChangedEntries {
    std::array<uint8_t, 8> index{};
    int count = 0;
    bool few = true;
};

// The first and last column of a row whose colour differs; false when none does.
bool changedColumns(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                    const ScanOutColours& nowColours, const ChangedEntries& entries, bool sameIndices, int& first,
                    int& last) {
    if (sameIndices && entries.count == 0) return false;
    if (entries.count == 0) {
        // One palette: the indices differ. Eight at a time up to the first
        // and back to the last.
        first = 0;
        while (first + 8 <= screenWidth && Eight(before + first) == Eight(now + first)) first += 8;
        while (before[first] == now[first]) ++first;
        last = screenWidth - 1;
        while (last >= 8 && Eight(before + last - 7) == Eight(now + last - 7)) last -= 8;
        while (before[last] == now[last]) --last;
        return true;
    }
    if (sameIndices && entries.few) {
        // The row changed where it shows an entry whose colour changed (the
        // title's pulsing one): looked for as the library looks for a byte.
        first = screenWidth;
        last = -1;
        for (int k = 0; k < entries.count; ++k) {
            const auto* found = static_cast<const uint8_t*>(std::memchr(now, entries.index[k], screenWidth));
            if (found == nullptr) continue;
            first = std::min(first, static_cast<int>(found - now));
            last = std::max(
                last, static_cast<int>(static_cast<const uint8_t*>(memrchr(now, entries.index[k], screenWidth)) - now));
        }
        return last >= 0;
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
                     const ScanOutColours& nowColours, ClipRows* indicesChanged) {
    ChangedEntries entries;
    for (int i = 0; i < 256; ++i) {
        if (beforeColours[i] == nowColours[i]) continue;
        if (entries.count < static_cast<int>(entries.index.size()))
            entries.index[entries.count] = static_cast<uint8_t>(i);
        else entries.few = false;
        ++entries.count;
    }
    int left = screenWidth, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < screenHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * screenWidth;
        const bool sameIndices = std::memcmp(before + row, now + row, screenWidth) == 0;
        if (!sameIndices && indicesChanged != nullptr) {
            if (indicesChanged->empty()) indicesChanged->first = y;
            indicesChanged->last = y;
        }
        int first = 0, last = 0;
        if (!changedColumns(before + row, beforeColours, now + row, nowColours, entries, sameIndices, first, last))
            continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

// What the pixels of a frame's rectangle show: which indices, all of them
// and those of changed pixels; and how often the colour changes from one
// pixel to the next, written as they are and with the unchanged ones left.
struct ShownPixels {
    std::array<bool, 256> all{}, changed{};
    int64_t steps = 0, stepsLeaving = 0;
};

// Whether a pixel shows what it showed before: under one palette (same),
// when its index is the same, which is faster.
template <bool same>
bool Unchanged(uint8_t was, uint8_t is, const ScanOutColours& beforeColours, const ScanOutColours& nowColours) {
    if constexpr (same) return was == is;
    else return beforeColours[was] == nowColours[is];
}

// Whether the eight pixels at is all show index, and all are unchanged (same)
// or all changed from was (nullptr: every pixel changed). A pixel of an
// index that was there already is unchanged when the index's colour is
// (stable); under one palette, a pixel of another index is changed.
template <bool samePalette>
bool RunGoesOn(const uint8_t* is, const uint8_t* was, uint8_t index, bool same, bool stable) {
    const uint64_t now = Eight(is);
    if (now != index * 0x0101010101010101u) return false;
    if (was == nullptr) return !same;
    const uint64_t differ = now ^ Eight(was);
    if (differ == 0) return same == stable;
    // Under one palette, all changed when no byte of differ is zero.
    constexpr uint64_t low = 0x7F7F7F7F7F7F7F7Fu;
    return samePalette && !same && (~(((differ & low) + low) | differ | low)) == 0;
}

// Without before (the first frame), every pixel is changed.
template <bool samePalette>
ShownPixels ShownIn(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                    const ScanOutColours& nowColours, const ClipRect& place) {
    ShownPixels shown;
    constexpr uint32_t left = 0xFF000000u; // no colour, nor index
    uint32_t last = left, lastLeaving = left;
    int lastIndex = -1;
    bool lastSame = false;
    std::array<bool, 256> stable{};
    for (int i = 0; i < 256; ++i) stable[i] = beforeColours[i] == nowColours[i];
    const int w = place.w;
    for (int y = 0; y < place.h; ++y) {
        const size_t at = static_cast<size_t>(place.y + y) * screenWidth + place.x;
        const uint8_t* is = now + at;
        const uint8_t* was = before != nullptr ? before + at : nullptr;
        for (int x = 0; x < w; ++x) {
            // Most pixels go on a run: nothing new. Eight at a time where they can.
            while (x + 8 <= w && lastIndex >= 0 &&
                   RunGoesOn<samePalette>(is + x, was != nullptr ? was + x : nullptr, static_cast<uint8_t>(lastIndex),
                                          lastSame, stable[lastIndex]))
                x += 8;
            if (x == w) break;
            const uint8_t index = is[x];
            const bool same = was != nullptr && Unchanged<samePalette>(was[x], index, beforeColours, nowColours);
            if (index == lastIndex && same == lastSame) continue;
            lastIndex = index;
            lastSame = same;
            shown.all[index] = true;
            shown.changed[index] |= !same;
            const uint32_t colour = samePalette ? index : nowColours[index];
            const uint32_t leaving = same ? left : colour;
            shown.steps += colour != last;
            shown.stepsLeaving += leaving != lastLeaving;
            last = colour;
            lastLeaving = leaving;
        }
    }
    return shown;
}

// The rectangle's indices through entry, the unchanged pixels as keep (when
// there is one).
template <bool samePalette>
void WriteIndices(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                  const ScanOutColours& nowColours, const ClipRect& place, const std::array<uint8_t, 256>& entry,
                  std::optional<uint8_t> keep, uint8_t* to) {
    const int w = place.w;
    for (int y = 0; y < place.h; ++y, to += w) {
        const size_t at = static_cast<size_t>(place.y + y) * screenWidth + place.x;
        const uint8_t* is = now + at;
        if (!keep) {
            for (int x = 0; x < w; ++x) to[x] = entry[is[x]];
            continue;
        }
        const uint8_t* was = before + at;
        const uint8_t k = *keep;
        int x = 0;
        if constexpr (samePalette) {
            // Unchanged pixels come in runs: eight at a time.
            const uint64_t kept = k * 0x0101010101010101u;
            for (; x + 8 <= w; x += 8) {
                if (Eight(was + x) == Eight(is + x)) {
                    std::memcpy(to + x, &kept, 8);
                    continue;
                }
                for (int i = x; i < x + 8; ++i) to[i] = was[i] == is[i] ? k : entry[is[i]];
            }
        }
        // Without a branch: which pixels change follows no pattern a branch could learn.
        for (; x < w; ++x) {
            const auto keeping = static_cast<uint8_t>(
                -static_cast<int>(Unchanged<samePalette>(was[x], is[x], beforeColours, nowColours)));
            to[x] = static_cast<uint8_t>((entry[is[x]] & ~keeping) | (k & keeping));
        }
    }
}

} // namespace

void MakeClipFrameImage(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                        const ScanOutColours& nowColours, const ClipRect& place, ClipFrameImage& image) {
    // LZW codes runs, and the fewer changes of colour, the fewer codes.
    const bool samePalette = beforeColours == nowColours;
    const ShownPixels shown = samePalette ? ShownIn<true>(before, beforeColours, now, nowColours, place)
                                          : ShownIn<false>(before, beforeColours, now, nowColours, place);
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
    if (shown.stepsLeaving < shown.steps) {
        tableOf(shown.changed, entry);
        // 256 colours and one entry more would not fit.
        if (image.colours.size() < 256) {
            image.unchanged = static_cast<uint8_t>(image.colours.size());
            image.colours.push_back(0);
        }
    }
    if (!image.unchanged) tableOf(shown.all, entry);
    size_t entries = 2;
    while (entries < image.colours.size()) entries *= 2;
    image.colours.resize(entries, 0);

    image.indices.resize(static_cast<size_t>(place.w) * place.h);
    if (samePalette)
        WriteIndices<true>(before, beforeColours, now, nowColours, place, entry, image.unchanged, image.indices.data());
    else
        WriteIndices<false>(before, beforeColours, now, nowColours, place, entry, image.unchanged,
                            image.indices.data());
}
