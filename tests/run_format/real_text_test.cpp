// Reals as text: the fallback used where the library lacks floating-point
// conversions gives the library's text and reads what the library reads.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "run_format/real_text.h"

namespace {

// Holds the fallback conversions to the standard library's own, which serve as the reference, so
// these tests need a library that has to_chars and from_chars for reals. Writing is compared as
// text through this helper, a template so that a float is written as a float and not with a
// double's digits. Reading is compared by whether a text is accepted and by the bits it gives.
template <typename Real>
std::string libraryText(Real v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

TEST(RealText, FallbackWritesTheLibrarysShortestText) {
    // The library takes the shorter of plain and exponent form, and plain on a tie: 0.000123 and
    // 1.23e-04 both have 8 characters, so the first is written. The extremes are the smallest
    // subnormal, the smallest normal and the largest value.
    const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1e-7, 123456.789, 45000.0, 86399.99, 1e21, 1e22,
                              1e23, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 100.0,
                              1234567890123456789.0, 0.000123, 9.5367431640625e-07, 3.0e15,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : doubles) EXPECT_EQ(ShortestTextFallback(v), libraryText(v)) << libraryText(v);
    const float floats[] = {0.0f, -0.0f, 1.0f, 0.1f, -3.25f, 16777216.0f, 1e10f, 1e-10f, 1.4e-45f,
                            3.4028235e38f, 0.3f, 7.0e-3f, 2.5e6f};
    for (float v : floats) EXPECT_EQ(ShortestTextFallback(v), libraryText(v)) << libraryText(v);
}

// Powers of two, where the values below are closer together than those
// above, and random values of every exponent.
TEST(RealText, FallbackAgreesAcrossTheWholeRange) {
    // From the smallest subnormal to the largest power of two a double holds; the float loop below
    // does the same from -149 to 127.
    for (int e = -1074; e <= 1023; ++e) {
        const double v = std::ldexp(1.0, e);
        ASSERT_EQ(ShortestTextFallback(v), libraryText(v)) << e;
    }
    for (int e = -149; e <= 127; ++e) {
        const float v = std::ldexp(1.0f, e);
        ASSERT_EQ(ShortestTextFallback(v), libraryText(v)) << e;
    }
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(random());
        // Random bits can also form an infinity or a NaN, which are left out here.
        if (std::isfinite(d)) {
            ASSERT_EQ(ShortestTextFallback(d), libraryText(d));
        }
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(f)) {
            ASSERT_EQ(ShortestTextFallback(f), libraryText(f));
        }
        // Values as the ride and the options have them: small, with a few decimals.
        const double small = static_cast<double>(random() % 100000000) / 1000.0;
        ASSERT_EQ(ShortestTextFallback(small), libraryText(small));
        ASSERT_EQ(ShortestTextFallback(static_cast<float>(small)), libraryText(static_cast<float>(small)));
    }
}

TEST(RealText, FallbackReadsWhatTheLibraryReads) {
    const char* texts[] = {"0", "-0", "1", "1.", ".5", "-.5", "1e3", "1E-3", "1.5e+2", "45000", "86399.99",
                           "0.1", "123456789012345678901234567890", "", ".", "-", "+1", " 1", "1 ", "1e",
                           "1e+", "e5", "0x10", "1..2", "--1", "1e400", "-1e400", "inf", "-inf", "nan", "1,5",
                           "9007199254740993", "2.2250738585072014e-308"};
    for (const char* text : texts) {
        double v = 0;
        const std::string s = text;
        const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The library stops at the first character it cannot use, so "1,5" reads as 1 with the
        // comma left over. Only a text used up to its end counts as read, and 1e400 fails as out
        // of range.
        const bool libraryReads = ec == std::errc() && ptr == s.data() + s.size();
        const std::optional<double> read = ReadRealFallback(s);
        ASSERT_EQ(read.has_value(), libraryReads) << '"' << text << '"';
        if (read && !std::isnan(v)) {
            // Bits are compared because -0 equals 0 as a number. 9007199254740993 lies halfway
            // between two doubles and must round to the even one, 9007199254740992.
            EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(v)) << text;
        }
        if (read && std::isnan(v)) {
            // A NaN equals nothing, itself included, and its bits may differ.
            EXPECT_TRUE(std::isnan(*read)) << text;
        }
    }
}

} // namespace
