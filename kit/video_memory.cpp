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
    // Every byte is colour if the first is and each equals the next: one
    // memcmp, quick even in a build without optimisation.
    if (page[0] == colour && std::memcmp(page, page + 1, pageBytes - 1) == 0) return;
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

VideoMemory::VideoMemory() = default;

void VideoMemory::Forget(PageMarks& marks, uint8_t colour) {
    if (marks.whole) {
        marks.lefts.fill(noLeft);
        marks.rights.fill(noRight);
    } else {
        for (int i = 0; i < marks.rowCount; ++i) {
            const auto y = static_cast<size_t>(marks.rows[static_cast<size_t>(i)]);
            marks.lefts[y] = noLeft;
            marks.rights[y] = noRight;
        }
    }
    marks.whole = false;
    marks.colour = colour;
    marks.rowCount = 0;
}

void VideoMemory::fill(uint8_t value) {
    bytes_.fill(value);
    for (PageMarks& marks : marks_) {
        marks.whole = true; // and so every span forgotten
        Forget(marks, value);
    }
}

void VideoMemory::ClearPage(int page, uint8_t colour) {
    PageMarks& marks = marks_[static_cast<size_t>(page & 1)];
    uint8_t* bytes = UnmarkedPage(page);
    if (marks.whole || colour != marks.colour) {
        std::memset(bytes, colour, pageBytes);
        marks.whole = true; // and so every span forgotten
    } else {
        for (int i = 0; i < marks.rowCount; ++i) {
            const int y = marks.rows[static_cast<size_t>(i)];
            const int left = marks.lefts[static_cast<size_t>(y)], right = marks.rights[static_cast<size_t>(y)];
            std::memset(bytes + y * screenWidth + left, colour, static_cast<size_t>(right - left));
        }
    }
    Forget(marks, colour);
#ifdef FARROWICK_CHECK_CLEARS
    CheckCleared(bytes, page & 1, colour);
#endif
}
