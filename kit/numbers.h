// The run-time's number rules: conversions of reals to 16-bit integers round
// to the nearest integer, halves to even. Out-of-range results saturate at
// -32768 and 32767 and NaN gives 0, so that no conversion is undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// Nearest integer, halves to even, as a double (no range limit).
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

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
