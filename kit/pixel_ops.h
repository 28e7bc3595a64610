// The draw modes as small pixel writers, so that the figure loops can be
// instantiated once per mode and run without a per-pixel switch.
#pragma once

#include <cstdint>

#include "kit/kit.h"

struct ReplacePixel {
    static void Put(uint8_t* p, uint8_t c) { *p = c; }
};
struct XorPixel {
    static void Put(uint8_t* p, uint8_t c) { *p ^= c; }
};
struct OrPixel {
    static void Put(uint8_t* p, uint8_t c) { *p |= c; }
};
struct AndPixel {
    static void Put(uint8_t* p, uint8_t c) { *p &= c; }
};

// Calls draw.template operator()<Writer>() for the writer of the mode; mode 0
// calls nothing. Any value other than 0..3 is AND, as the card does.
template <class Draw>
inline void WithDrawMode(int16_t mode, Draw&& draw) {
    switch (mode) {
    case drawNothing: return;
    case drawReplace: draw.template operator()<ReplacePixel>(); return;
    case drawXor: draw.template operator()<XorPixel>(); return;
    case drawOr: draw.template operator()<OrPixel>(); return;
    default: draw.template operator()<AndPixel>(); return;
    }
}

inline bool OnScreen(int x, int y) {
    return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
}
