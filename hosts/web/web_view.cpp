// The page calls this from its present, while the program waits in the
// host's call to it: one picture scaled at a time.
#include "hosts/web/web_view.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "host_interface/sharp_scaler.h"

namespace {

SharpScaler scaler;
std::vector<uint32_t> view;
std::vector<int32_t> rowsDrawn;
int preparedFor[4] = {0, 0, 0, 0};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* farrowick_view(const uint32_t* picture, int width, int height,
                                                               int toWidth, int toHeight, const uint8_t* rowsChanged) {
    rowsDrawn.assign(1, 0);
    if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return nullptr;
    const int size[4] = {width, height, toWidth, toHeight};
    if (!std::equal(size, size + 4, preparedFor)) {
        scaler.Prepare(width, height, toWidth, toHeight);
        view.assign(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight), 0xff000000u);
        std::copy(size, size + 4, preparedFor);
        rowsChanged = nullptr; // a new size: every row
    }
    for (const SharpScaler::RowSpan& span : scaler.Scale(picture, view.data(), toWidth, rowsChanged)) {
        ++rowsDrawn[0];
        rowsDrawn.push_back(span.first);
        rowsDrawn.push_back(span.last);
        // The mix keeps the colours' three bytes; the canvas wants its alpha whole.
        for (auto* p = view.data() + static_cast<size_t>(span.first) * static_cast<size_t>(toWidth),
                  *end = view.data() + static_cast<size_t>(span.last + 1) * static_cast<size_t>(toWidth);
             p < end; ++p)
            *p |= 0xff000000u;
    }
    return view.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* farrowick_view_rows() { return rowsDrawn.data(); }
