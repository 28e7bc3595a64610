// The run-time's number rules: conversions of reals to 16-bit integers round
// to the nearest integer, halves to even. Out-of-range results saturate at
// -32768 and 32767 and NaN gives 0, so that no conversion is undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// Nearest integer, halves to even, as a double (no range limit): what
// std::nearbyint gives in the default rounding mode, without its call into
// libm (x86-64 has no instruction for it before SSE4.1). Below 2^52 adding
// 2^52 leaves no bit below the units, so the addition rounds; from 2^52 up
// every double is a whole number already (and NaN and infinity stay).
inline double RoundHalfEven(double v) {
    constexpr double twoTo52 = 4503599627370496.0;
    const double magnitude = std::fabs(v);
    if (!(magnitude < twoTo52)) return v;
    return std::copysign((magnitude + twoTo52) - twoTo52, v);
}

inline int16_t Saturate16(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

inline int16_t Saturate16(int64_t v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

// The one conversion of a real to a 16-bit integer.
inline int16_t RoundToInt16(double v) { return Saturate16(RoundHalfEven(v)); }

// NumberText: a blank for zero or more, "-" for a negative value, then the digits.
inline std::string NumberText(int v) {
    std::string text(v >= 0 ? 1 : 0, ' ');
    text += std::to_string(v);
    return text;
}
