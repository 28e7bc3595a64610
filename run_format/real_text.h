// Reals as text and text as reals, the same on every build: the shortest
// text that reads back as the same value (as std::to_chars writes it), and
// a whole decimal number read exactly (as std::from_chars reads it). Where
// the standard library lacks the floating-point conversions, a fallback
// built on the C library gives the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string ShortestText(double v);
std::string ShortestText(float v);

// Sign, digits, fraction, exponent ("-1.5e3"), and nothing else: no blanks,
// no '+' in front, no hexadecimal; nothing when the value is out of range.
// Infinity and NaN are read as from_chars reads them.
std::optional<double> ReadReal(std::string_view text);

// A whole decimal number (sign, digits, fraction, exponent), finite; nothing
// else: no '+' in front, no infinity or NaN.
std::optional<double> ParseNumber(const std::string& text);

// The fallbacks themselves, used where the library has no conversion; the
// tests hold them to the library's answers where it has one.
std::string ShortestTextFallback(double v);
std::string ShortestTextFallback(float v);
std::optional<double> ReadRealFallback(std::string_view text);
