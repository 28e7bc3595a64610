// The run-time's rounding is std::nearbyint's in the default rounding mode,
// computed without libm: the two must agree bit for bit, sign of zero and NaN included.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "kit/numbers.h"

namespace {

void ExpectSameAsNearbyint(double v) {
    const double expected = std::nearbyint(v), got = RoundHalfEven(v);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << v;
    } else {
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << std::hexfloat << v;
    }
}

TEST(RoundHalfEven, AgreesWithNearbyintAtTheEdges) {
    constexpr double twoTo52 = 4503599627370496.0;
    const double limits[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                             std::nextafter(0.5, 1.0), 1e-310, -1e-310, twoTo52 - 0.5, -(twoTo52 - 0.5),
                             twoTo52 - 1.5, twoTo52, twoTo52 + 1, 2 * twoTo52 + 2, 32767.5, -32768.5, 65535.5,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double v : limits) ExpectSameAsNearbyint(v);
}

TEST(RoundHalfEven, AgreesWithNearbyintOverEveryMagnitude) {
    std::mt19937_64 bits(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns cover every exponent; halves and near-halves
        // of the game's range are where a rounding rule shows.
        ExpectSameAsNearbyint(std::bit_cast<double>(bits()));
        const double half = static_cast<double>(static_cast<int64_t>(bits() % 200001) - 100000) + 0.5;
        ExpectSameAsNearbyint(half);
        ExpectSameAsNearbyint(std::nextafter(half, 0.0));
        ExpectSameAsNearbyint(std::nextafter(half, half * 2));
    }
}

TEST(RoundToInt16, SaturatesAndMakesNaNZero) {
    EXPECT_EQ(RoundToInt16(32766.5), 32766);
    EXPECT_EQ(RoundToInt16(32767.5), 32767);
    EXPECT_EQ(RoundToInt16(1e300), 32767);
    EXPECT_EQ(RoundToInt16(-32768.5), -32768);
    EXPECT_EQ(RoundToInt16(-1e300), -32768);
    EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToInt16(-2.5), -2);
}

} // namespace
