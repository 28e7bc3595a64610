/*
 * Pins down how a decimal number is read from the front of a text: readDecimalNumber reports the
 * value and how many characters belong to it, while decimalValueOf skips leading blanks and gives
 * only the value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/records/decimal_number.h"

namespace {

struct NumberCase {
    const char* text;
    bool found;
    double value;
    // Characters used by the number, sign and exponent included: "1.5E+2x" gives 6, leaving the x.
    // It is 0 when none is found.
    size_t length;
};

TEST(DecimalNumber, ReadsSignDigitsFractionAndExponent) {
    const NumberCase cases[] = {
        {"3", true, 3, 1},
        {"-2", true, -2, 2},
        {"+7", true, 7, 2},
        {"12.5", true, 12.5, 4},
        {"0.4", true, 0.4, 3},
        {"25e-1", true, 2.5, 5},
        {"1.5E+2x", true, 150, 6},
        {"42abc", true, 42, 2},
        {"7.", true, 7, 1},   // a point without digits after it is not the number's
        {"7e", true, 7, 1},   // nor an exponent without digits
        {"7e+", true, 7, 1},
        {"", false, 0, 0},
        {"abc", false, 0, 0},
        {"-", false, 0, 0},
        {".5", false, 0, 0},
        {" 2", false, 0, 0},  // blanks are the caller's to skip
    };
    for (const NumberCase& c : cases) {
        const DecimalNumber n = readDecimalNumber(c.text);
        EXPECT_EQ(n.found, c.found) << c.text;
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
        EXPECT_EQ(n.length, c.length) << c.text;
    }
}

TEST(DecimalNumber, ValueSkipsBlanksAndGivesZeroForAWord) {
    EXPECT_EQ(decimalValueOf("  2"), 2);
    EXPECT_EQ(decimalValueOf("\t-3.5 4"), -3.5);
    // The 5 is not searched for: a text that opens with a word counts as 0.
    EXPECT_EQ(decimalValueOf("HELLO 5"), 0);
    EXPECT_EQ(decimalValueOf(""), 0);
}

TEST(DecimalNumber, HugeExponentIsInfiniteNotUndefined) {
    // 1e999 is beyond the largest double, about 1.8e308; 1e-999 is too small for one and becomes
    // 0.
    EXPECT_TRUE(std::isinf(decimalValueOf("1e999")));
    EXPECT_EQ(decimalValueOf("1e-999"), 0);
}

} // namespace
