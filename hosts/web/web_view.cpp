// The view is the program's: it scales the picture and hands the page the
// scaled rows where they lie in its memory, which the page puts on the
// canvas as they are (an ImageData over the memory, made once: site/view.js).
#include "hosts/web/web_view.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "host_interface/sharp_scaler.h"

namespace {

// The canvas's size in device pixels, as width * 65536 + height.
EM_JS(int, web_view_size, (), { return Module.farrowickPage.viewSize(); });
// Puts the spans of the view (width x height RGBA at view) on the canvas:
// spans holds their count, then each span's first and last row, and its
// columns left to right - 1.
// fresh: a new picture of the program (picture, pictureWidth x
// pictureHeight), not the last one drawn again.
EM_JS(void, web_view_show,
      (const uint32_t* view, int width, int height, const int32_t* spans, const uint32_t* picture, int pictureWidth,
       int pictureHeight, int fresh),
      { Module.farrowickPage.show(view, width, height, spans, picture, pictureWidth, pictureHeight, fresh); });

// The page copies the picture for itself.
EM_JS(void, web_view_keep, (const uint32_t* picture, int width, int height),
      { Module.farrowickPage.keep(picture, width, height); });

struct View {
    SharpScaler scaler;
    std::vector<uint32_t> pixels;
    std::vector<int32_t> spans;
    int size[4] = {0, 0, 0, 0}; // what the scaler was prepared for: from, to
    const uint32_t* picture = nullptr;
};

View& theView() {
    static View view;
    return view;
}

void present(const uint32_t* picture, int width, int height, const uint8_t* rowsChanged, bool fresh) {
    View& view = theView();
    view.picture = picture;
    const int canvas = web_view_size();
    const int toWidth = canvas >> 16, toHeight = canvas & 0xffff;
    if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return;
    const int size[4] = {width, height, toWidth, toHeight};
    if (!std::equal(size, size + 4, view.size)) {
        view.scaler.Prepare(width, height, toWidth, toHeight);
        view.pixels.assign(static_cast<size_t>(toWidth) * static_cast<size_t>(toHeight), 0xff000000u);
        std::copy(size, size + 4, view.size);
        rowsChanged = nullptr; // a new size: every row
    }
    view.spans.assign(1, 0);
    for (const SharpScaler::RowSpan& span : view.scaler.Scale(picture, view.pixels.data(), toWidth, rowsChanged)) {
        ++view.spans[0];
        view.spans.insert(view.spans.end(), {span.first, span.last, span.left, span.right});
        // The scaler keeps the colours' three bytes; the canvas wants its alpha whole.
        for (int y = span.first; y <= span.last; ++y) {
            uint32_t* row = view.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(toWidth);
            for (int x = span.left; x < span.right; ++x) row[x] |= 0xff000000u;
        }
    }
    web_view_show(view.pixels.data(), toWidth, toHeight, view.spans.data(), picture, width, height, fresh ? 1 : 0);
}

} // namespace

void PresentView(const uint32_t* picture, int width, int height, const uint8_t* rowsChanged) {
    present(picture, width, height, rowsChanged, true);
}

void KeepViewPicture(const uint32_t* picture, int width, int height) {
    web_view_keep(picture, width, height);
    theView().picture = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void farrowick_view_redraw() {
    const View& view = theView();
    if (view.picture != nullptr) present(view.picture, view.size[0], view.size[1], nullptr, false);
}
