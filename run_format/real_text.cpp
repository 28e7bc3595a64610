// Shortest round-trip text: the fewest significant digits that read back as
// the same value, then fixed or scientific notation, whichever is shorter
// (fixed on a tie), as std::to_chars chooses.
#include "run_format/real_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define FARROWICK_LIBRARY_CHARCONV 1
#else
#define FARROWICK_LIBRARY_CHARCONV 0
#endif

namespace {

// Reads in Real's own width: a float read through strtod and narrowed afterwards would be rounded
// twice and could land one step off.
template <typename Real>
Real readBack(const char* text) {
    if constexpr (sizeof(Real) == sizeof(float)) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// digits and exponent of v (finite, not zero, positive) to precision
// significant digits, correctly rounded: v = 0.d1d2d3... * 10^(exponent + 1).
struct Digits {
    std::string digits;
    int exponent = 0; // of the first digit
};

// printf puts one digit before the point, hence precision - 1 after it. The loop keeps digits
// only, so whatever the locale uses as a point drops out: 0.00125 to three digits prints as
// 1.25e-03 and gives "125" with exponent -3.
Digits scientific(double v, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, v);
    Digits d;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string asText(const Digits& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    text += "e";
    return text + std::to_string(d.exponent);
}

// The same digits one unit higher in the last place.
Digits nextUp(Digits d) {
    // Trailing nines turn to zeros and the carry moves left: 199 becomes 200. When every digit was
    // a nine, 99 becomes 00, then 10 with the exponent one higher, so the number of digits stays
    // the same.
    int i = static_cast<int>(d.digits.size()) - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    } else {
        ++d.digits[static_cast<size_t>(i)];
    }
    return d;
}

// Tries one digit, then two and so on, and takes the first text that reads back as v: 0.1 stops at
// once with 1e-1. max_digits10 digits (17 for a double, 9 for a float) are enough for any value,
// so the last try needs no reading back.
template <typename Real>
Digits shortestDigits(Real v) {
    const int most = std::numeric_limits<Real>::max_digits10;
    for (int precision = 1; precision < most; ++precision) {
        Digits d = scientific(static_cast<double>(v), precision);
        if (readBack<Real>(asText(d).c_str()) == v) return d;
        // Next to a power of two the values below are closer together than
        // those above: the digits one higher may read back when the nearest do not.
        Digits up = nextUp(d);
        if (readBack<Real>(asText(up).c_str()) == v) return up;
    }
    return scientific(static_cast<double>(v), most);
}

// A whole number in fixed notation is written with all its digits, exactly.
std::string fixedText(const Digits& d, double v) {
    const int n = static_cast<int>(d.digits.size());
    // Digits 125 with exponent -3 need two zeros after the point: 0.00125.
    if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    // No digit falls behind the point. Filling up with zeros could give another number than v for
    // large values, so printf writes it out; the largest double has 309 digits, which text holds.
    if (d.exponent + 1 >= n) {
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", v);
        return text;
    }
    const size_t whole = static_cast<size_t>(d.exponent) + 1;
    return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string scientificText(const Digits& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    text += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) text += "0";
    return text + std::to_string(e);
}

template <typename Real>
std::string fallbackText(Real v) {
    // NaN, infinity and zero leave early because shortestDigits needs a finite value above zero.
    // signbit also sees the sign of -0, which v < 0 would miss.
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    std::string sign = std::signbit(v) ? "-" : "";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    const Digits d = shortestDigits(std::fabs(v));
    const std::string fixed = fixedText(d, std::fabs(static_cast<double>(v)));
    const std::string sci = scientificText(d);
    // 10000 is as long as 1e+04 and stays fixed; 100000 is one longer than 1e+05 and turns
    // scientific.
    return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool sameLetters(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

} // namespace

std::string ShortestTextFallback(double v) { return fallbackText(v); }
std::string ShortestTextFallback(float v) { return fallbackText(v); }

// The grammar is checked by hand first, since strtod alone would also take leading blanks, a '+',
// hexadecimal and trailing text.
std::optional<double> ReadRealFallback(std::string_view text) {
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest.front() == '-';
    if (negative) rest.remove_prefix(1);
    if (sameLetters(rest, "inf") || sameLetters(rest, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (sameLetters(rest, "nan")) return negative ? -std::numeric_limits<double>::quiet_NaN()
                                                  : std::numeric_limits<double>::quiet_NaN();
    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < rest.size() && isDigit(rest[i])) ++i, ++mantissaDigits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && isDigit(rest[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        size_t j = i + 1;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
        if (j >= rest.size() || !isDigit(rest[j])) return std::nullopt;
        while (j < rest.size() && isDigit(rest[j])) ++j;
        i = j;
    }
    if (i != rest.size()) return std::nullopt;
    // The C library reads the checked characters, and nothing else, exactly.
    const std::string copy(text);
    // strtod never clears errno, so an ERANGE left from earlier would refuse a good number.
    errno = 0;
    const double v = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE) return std::nullopt;
    return v;
}

#if FARROWICK_LIBRARY_CHARCONV

namespace {
template <typename Real>
std::string libraryText(Real v) {
    char text[64];
    // to_chars writes no closing zero, so the length comes from result.ptr. The shortest text of a
    // double takes at most 24 characters, well within text.
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}
} // namespace

std::string ShortestText(double v) { return libraryText(v); }
std::string ShortestText(float v) { return libraryText(v); }

std::optional<double> ReadReal(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use: "12ms" yields 12 with ptr at the m,
    // and is refused.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

#else

std::string ShortestText(double v) { return ShortestTextFallback(v); }
std::string ShortestText(float v) { return ShortestTextFallback(v); }
std::optional<double> ReadReal(std::string_view text) { return ReadRealFallback(text); }

#endif

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    const std::optional<double> v = ReadReal(text);
    // ReadReal lets "inf" and "nan" through, so isfinite has to turn them away.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}
