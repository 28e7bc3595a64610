// The picture as the page shows it: the game's 800 x 600 scaled to the
// canvas's size in device pixels with the window's sharp scaling, for the
// page to put on the canvas as it is.
#pragma once

#include <cstdint>

// The picture (width x height, the canvas's RGBA) scaled to toWidth x
// toHeight, opaque; the pixels stay where they are until the next call.
// With rowsChanged (a flag a picture row, or null for all), only the canvas
// rows that show a changed row are drawn again.
extern "C" const uint32_t* farrowick_view(const uint32_t* picture, int width, int height, int toWidth, int toHeight,
                                          const uint8_t* rowsChanged);

// The canvas rows the last farrowick_view drew: the count of spans, then
// each span's first and last row.
extern "C" const int32_t* farrowick_view_rows();
