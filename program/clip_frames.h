// What a clip is made of: its frames' times, their delays, and the part of
// the picture that changed from one frame to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kit/scan_out.h"

// 30 frames for each second of emulated time: frame k is the picture at
// fromNs + k * 1e9 / 30 ns, rounded to the nanosecond as --shot rounds its
// time, which is every other refresh when fromNs falls on one.
inline constexpr int64_t clipFramesPerSecond = 30;
inline constexpr int64_t ClipFrameNs(int64_t fromNs, int64_t k) {
    return fromNs + (k * 1'000'000'000 + clipFramesPerSecond / 2) / clipFramesPerSecond;
}

// A frame's delay in hundredths of a second: 3, 3, 4 and again, so that
// every three frames last exactly a tenth of a second.
inline constexpr int ClipFrameDelay(int64_t k) { return k % 3 == 2 ? 4 : 3; }

// A rectangle of the 800 x 600 picture; empty when w or h is 0.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// Rows first to last of the picture; none when last < first.
struct ClipRows {
    int first = 0, last = -1;
    bool empty() const { return last < first; }
};

// The smallest rectangle holding every pixel whose colour differs between
// two pages of 800 x 600 palette indices, each through its own colours.
// Under one palette it compares the indices, which is faster and at most a
// little larger. With indicesChanged, also the rows from the first to the
// last whose indices differ, which under another palette may lie outside it.
ClipRect ChangedRect(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                     const ScanOutColours& nowColours, ClipRows* indicesChanged = nullptr);

// A frame's rectangle as the GIF holds it, in a colour table of its own of
// only the colours it shows, each once: the fewer the entries, the shorter
// the LZW codes. Where its pixels still show what they showed before in long
// runs (fewer changes of colour from pixel to pixel than written as they
// are), those pixels get one entry more, unchanged, that leaves them so, and
// the table holds only the changed pixels' colours. The table has 2, 4, ...
// or 256 entries, as GIF tables do, the spare ones black.
struct ClipFrameImage {
    std::vector<uint8_t> indices; // into colours, place.w a row
    std::vector<uint32_t> colours;
    std::optional<uint8_t> unchanged;
};

// The rectangle place of now (800 x 600 palette indices through nowColours)
// as image. Without before (the first frame) every pixel is new.
void MakeClipFrameImage(const uint8_t* before, const ScanOutColours& beforeColours, const uint8_t* now,
                        const ScanOutColours& nowColours, const ClipRect& place, ClipFrameImage& image);
