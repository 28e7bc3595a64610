// Video memory that clears only what was drawn on it.
#include "kit/video_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

#ifdef FARROWICK_CHECK_CLEARS
// A clear must leave the page as a fill of all of it does. Checked after
// every clear in the builds that check, so that a drawing that forgets to
// mark what it writes stops the program at the first clear that misses it.
void CheckCleared(const uint8_t* page, int pageNumber, uint8_t colour) {
    const uint8_t* end = page + pageBytes;
    const uint8_t* wrong = std::find_if(page, end, [colour](uint8_t b) { return b != colour; });
    if (wrong == end) return;
    const auto offset = static_cast<int>(wrong - page);
    std::fprintf(stderr,
                 "farrowick: the clear of page %d to %d left byte %d (x %d, y %d) at %d: something wrote the "
                 "page without marking it\n",
                 pageNumber, colour, offset, offset % screenWidth, offset / screenWidth, *wrong);
    std::abort();
}
#endif

} // namespace

VideoMemory::VideoMemory() {
    for (PageMarks& marks : marks_) {
        marks.whole = true; // every row made empty
        Forget(marks, 0);
    }
}

void VideoMemory::Forget(PageMarks& marks, uint8_t colour) {
    if (marks.whole) {
        marks.left.fill(screenWidth);
        marks.right.fill(0);
    } else {
        for (int y = marks.firstRow; y <= marks.lastRow; ++y) {
            marks.left[static_cast<size_t>(y)] = screenWidth;
            marks.right[static_cast<size_t>(y)] = 0;
        }
    }
    marks.whole = false;
    marks.colour = colour;
    marks.firstRow = screenHeight;
    marks.lastRow = -1;
}

void VideoMemory::fill(uint8_t value) {
    bytes_.fill(value);
    for (PageMarks& marks : marks_) {
        marks.whole = true; // every row made empty
        Forget(marks, value);
    }
}

void VideoMemory::MarkDrawn(int page, int top, int bottom, int left, int right) {
    PageMarks& marks = marks_[static_cast<size_t>(page & 1)];
    marks.firstRow = std::min(marks.firstRow, top);
    marks.lastRow = std::max(marks.lastRow, bottom);
    const auto l = static_cast<int16_t>(left), r = static_cast<int16_t>(right + 1);
    for (int y = top; y <= bottom; ++y) {
        int16_t& rowLeft = marks.left[static_cast<size_t>(y)];
        int16_t& rowRight = marks.right[static_cast<size_t>(y)];
        rowLeft = std::min(rowLeft, l);
        rowRight = std::max(rowRight, r);
    }
}

void VideoMemory::ClearPage(int page, uint8_t colour) {
    PageMarks& marks = marks_[static_cast<size_t>(page & 1)];
    uint8_t* bytes = UnmarkedPage(page);
    if (marks.whole || colour != marks.colour) {
        std::memset(bytes, colour, pageBytes);
    } else {
        for (int y = marks.firstRow; y <= marks.lastRow; ++y) {
            const int left = marks.left[static_cast<size_t>(y)], right = marks.right[static_cast<size_t>(y)];
            if (left < right) std::memset(bytes + y * screenWidth + left, colour, static_cast<size_t>(right - left));
        }
    }
    Forget(marks, colour);
#ifdef FARROWICK_CHECK_CLEARS
    CheckCleared(bytes, page & 1, colour);
#endif
}
