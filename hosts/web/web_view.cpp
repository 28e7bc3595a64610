// The page calls this from its present, while the program waits in the
// host's call to it: one picture scaled at a time.
#include "hosts/web/web_view.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "host/sharp_scaler.h"

namespace {

SharpScaler scaler;
std::vector<uint32_t> view;
int preparedFor[4] = {0, 0, 0, 0};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* farrowick_view(const uint32_t* picture, int width, int height,
                                                               int toWidth, int toHeight) {
    if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return nullptr;
    const int size[4] = {width, height, toWidth, toHeight};
    if (!std::equal(size, size + 4, preparedFor)) {
        scaler.Prepare(width, height, toWidth, toHeight);
        view.assign(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight), 0xff000000u);
        std::copy(size, size + 4, preparedFor);
    }
    for (const SharpScaler::RowSpan& span : scaler.Scale(picture, view.data(), toWidth)) {
        // The mix keeps the colours' three bytes; the canvas wants its alpha whole.
        for (auto* p = view.data() + static_cast<size_t>(span.first) * static_cast<size_t>(toWidth),
                  *end = view.data() + static_cast<size_t>(span.last + 1) * static_cast<size_t>(toWidth);
             p < end; ++p)
            *p |= 0xff000000u;
    }
    return view.data();
}
