// The draw modes as small pixel writers, so that the figure loops can be
// instantiated once per mode and run without a per-pixel switch. Put8 writes
// eight pixels at once: the bytes of v in memory order.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/kit_types.h"

inline uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

struct ReplacePixel {
    static void Put(uint8_t* p, uint8_t c) { *p = c; }
    static void Put8(uint8_t* p, uint64_t v) { Store8(p, v); }
};
struct XorPixel {
    static void Put(uint8_t* p, uint8_t c) { *p ^= c; }
    static void Put8(uint8_t* p, uint64_t v) { Store8(p, Load8(p) ^ v); }
};
struct OrPixel {
    static void Put(uint8_t* p, uint8_t c) { *p |= c; }
    static void Put8(uint8_t* p, uint64_t v) { Store8(p, Load8(p) | v); }
};
struct AndPixel {
    static void Put(uint8_t* p, uint8_t c) { *p &= c; }
    static void Put8(uint8_t* p, uint64_t v) { Store8(p, Load8(p) & v); }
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
