// The card's 1 MB of video memory, and what each page holds since its last
// clear: the colour it was cleared to, and per row the span of columns drawn
// since. A clear then writes only those spans. Whatever writes a page where
// the kit's drawing cannot see (a byte taken to write, a fill) marks what it
// wrote too: a byte taken to write marks its page whole, and a whole page is
// cleared in full.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "kit/kit_types.h"

class VideoMemory {
public:
    VideoMemory();

    // Reading.
    const uint8_t* data() const { return bytes_.data(); }
    const uint8_t* begin() const { return bytes_.data(); }
    const uint8_t* end() const { return bytes_.data() + bytes_.size(); }
    static constexpr size_t size() { return videoBytes; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    friend bool operator==(const VideoMemory& a, const VideoMemory& b) { return a.bytes_ == b.bytes_; }

    // Writing a byte from outside the kit's drawing: its page is cleared in full next time.
    uint8_t& operator[](size_t i) {
        marks_[i / pageBytes].whole = true;
        return bytes_[i];
    }
    // Every byte of both pages value, with nothing drawn on them since.
    void fill(uint8_t value);

    // For the kit's drawing, which marks what it writes with MarkDrawn.
    uint8_t* UnmarkedPage(int page) { return bytes_.data() + static_cast<size_t>(page & 1) * pageBytes; }
    // Column x of row y (on the screen) was written.
    void MarkPoint(int page, int y, int x) {
        PageMarks& marks = marks_[static_cast<size_t>(page & 1)];
        int16_t& left = marks.lefts[static_cast<size_t>(y)];
        int16_t& right = marks.rights[static_cast<size_t>(y)];
        if (left >= right) {
            marks.rows[static_cast<size_t>(marks.rowCount++)] = static_cast<int16_t>(y);
            left = static_cast<int16_t>(x);
            right = static_cast<int16_t>(x + 1);
        } else if (x < left) {
            left = static_cast<int16_t>(x);
        } else if (x >= right) {
            right = static_cast<int16_t>(x + 1);
        }
    }
    // Columns left..right of rows top..bottom of the screen (inclusive, on it) were written.
    // Inline, and in loops the compiler does eight rows at a time: the title's
    // cross marks some thirty rows a line, four lines a pass.
    void MarkDrawn(int page, int top, int bottom, int left, int right) {
        PageMarks& marks = marks_[static_cast<size_t>(page & 1)];
        const auto l = static_cast<int16_t>(left), r = static_cast<int16_t>(right + 1);
        int16_t* lefts = marks.lefts.data();
        int16_t* rights = marks.rights.data();
        int16_t narrowest = 1; // the least width of a span of these rows; 0 or less: an empty one
        for (int y = top; y <= bottom; ++y) narrowest = std::min(narrowest, static_cast<int16_t>(rights[y] - lefts[y]));
        if (narrowest <= 0) {
            for (int y = top; y <= bottom; ++y)
                if (lefts[y] >= rights[y]) marks.rows[static_cast<size_t>(marks.rowCount++)] = static_cast<int16_t>(y);
        }
        for (int y = top; y <= bottom; ++y) lefts[y] = std::min(lefts[y], l);
        for (int y = top; y <= bottom; ++y) rights[y] = std::max(rights[y], r);
    }

    // The page cleared to colour: every byte of it colour, as a fill of the whole
    // page gives, but written only where something was drawn since the last clear.
    void ClearPage(int page, uint8_t colour);

private:
    // Row y's span is columns lefts[y]..rights[y] - 1; none if lefts[y] >= rights[y].
    static constexpr int16_t noLeft = screenWidth, noRight = 0;
    struct PageMarks {
        PageMarks() {
            lefts.fill(noLeft);
            rights.fill(noRight);
        }
        bool whole = false; // written where the kit cannot see: clear all of it
        uint8_t colour = 0; // what every byte outside the spans holds
        std::array<int16_t, screenHeight> lefts, rights;
        std::array<int16_t, screenHeight> rows{}; // the rows with a span, each once
        int rowCount = 0;
    };
    static void Forget(PageMarks& marks, uint8_t colour);

    std::array<uint8_t, videoBytes> bytes_{};
    std::array<PageMarks, 2> marks_{};
};
