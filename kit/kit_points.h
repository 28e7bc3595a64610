// Single pixels of the drawing page (kit.h includes this).
#pragma once

#include <cstdint>

#include "kit/kit_timing.h"
#include "kit/kit_types.h"
#include "kit/pixel_ops.h"
#include "kit/video_state.h"

inline void SetPoint(int16_t mode, int16_t colour, int16_t x, int16_t y) {
    if (OnScreen(x, y)) {
        uint8_t* p = DrawingPage() + y * screenWidth + x;
        MarkPointDrawn(y, x);
        WithDrawMode(mode, [&]<class Writer>() { Writer::Put(p, static_cast<uint8_t>(colour)); });
    }
    KitWorkDone(KitWork::setPoint);
}

// Not clipped to the screen: the page goes on below row 599, and the
// flames read the rows under the screen as part of the page.
inline int16_t GetPoint(int16_t x, int16_t y) {
    const int offset = y * screenWidth + x;
    const int16_t colour = offset >= 0 && offset < pageBytes ? PageMemory(video().drawPage)[offset] : 0;
    KitWorkDone(KitWork::getPoint);
    return colour;
}
