// The point-run transforms, pinned by the bike's own figures.
#include <gtest/gtest.h>

#include <array>

#include "kit/kit.h"

namespace {

using Figure = std::array<Point2, 12>;

// The bike's raw outline and where it stands at rest.
constexpr Figure rawBike = {{{50, -15}, {-50, -15}, {-30, -45}, {30, -45}, {10, -55}, {25, -90},
                          {-25, -45}, {10, -35}, {-10, -15}, {5, -75}, {7, -57}, {20, -50}}};
// Follows from rawBike by Placed: the first point (50, -15) scales to (18, -6) and moves to (218,
// 563).
constexpr Figure restingBike = {{{218, 563}, {181, 563}, {188, 552}, {211, 552}, {203, 548}, {209, 535},
                              {190, 552}, {203, 556}, {196, 563}, {201, 541}, {202, 547}, {207, 550}}};

// Scales before it moves, as the other order would scale the offset (200, 569) as well. Both steps
// work in place.
Figure Placed() {
    Figure bike = rawBike;
    ScalePoints(12, 95, 95, bike.data(), bike.data());
    TranslatePoints(12, 200, 569, bike.data(), bike.data());
    return bike;
}

TEST(KitTransforms, ScaleFloorsAndPlacesTheBikeAtRest) {
    Figure scaled{};
    ScalePoints(12, 95, 95, rawBike.data(), scaled.data());
    // A factor of 256 stands for one: -50 * 95 / 256 = -18.55 goes down to -19, and -15 * 95 / 256
    // = -5.57 to -6.
    EXPECT_EQ(scaled[1], (Point2{-19, -6})); // floored, not truncated to (-18, -5)
    EXPECT_EQ(scaled[0], (Point2{18, -6}));
    EXPECT_EQ(Placed(), restingBike);
    Point2 p[1] = {{-1, 1}};
    ScalePoints(1, 1, 1, p, p);
    EXPECT_EQ(p[0], (Point2{-1, 0}));
}

TEST(KitTransforms, PitchTurnsTheFrontWheelUpAboutTheRearWheel) {
    Figure bike = restingBike;
    // The centre is point 1 itself, so that point must stay. Point 0 lies 37 to its right: 37 *
    // 6710 / 8192 floors to 30 and 37 * -4699 / 8192 to -22, which gives (211, 541).
    RotatePoints(12, 181, 563, -35, bike.data(), bike.data());
    EXPECT_EQ(bike[0], (Point2{211, 541}));
    EXPECT_EQ(bike[1], (Point2{181, 563}));
}

TEST(KitTransforms, WholeTurnsLeaveTheFigureAlone) {
    // 32400 is 90 whole turns and close to the top of the 16-bit range.
    for (int16_t degrees : {0, 360, 720, -360, -720, 32400}) {
        Figure out{};
        RotatePoints(12, 195, 555, degrees, restingBike.data(), out.data());
        EXPECT_EQ(out, restingBike) << degrees;
    }
    Figure half{};
    RotatePoints(12, 195, 555, 180, restingBike.data(), half.data());
    for (size_t k = 0; k < 12; ++k) {
        // A half turn has cosine -1 and sine 0, so nothing is rounded and each point is mirrored
        // exactly: x becomes 195 - (x - 195) = 390 - x.
        EXPECT_EQ(half[k], (Point2{int16_t(390 - restingBike[k].x), int16_t(1110 - restingBike[k].y)}));
    }
    EXPECT_GT(half[5].y, half[0].y); // the head below the wheels
}

// Turning (8192, 0) and (0, 8192) about the origin reads the table back:
// (c, s) and (-s, c); a positive angle turns clockwise with y down.
TEST(KitTransforms, RotationUsesRoundedSinesOfWholeDegrees) {
    struct Case {
        int16_t degrees;
        int16_t c, s;
    };
    // Table values are sines times 8192, rounded: one degree gives 142.97, stored as 143. Angles
    // outside 0 to 359 must reduce to the same entries, as -450 does to 270 and 719 to 359.
    const Case cases[] = {{0, 8192, 0},     {1, 8191, 143},    {30, 7094, 4096},  {45, 5793, 5793},
                          {90, 0, 8192},    {180, -8192, 0},   {270, 0, -8192},   {325, 6710, -4699},
                          {-35, 6710, -4699}, {-1, 8191, -143}, {359, 8191, -143}, {719, 8191, -143},
                          {-450, 0, -8192}};
    for (const Case& t : cases) {
        // An input of 8192 cancels the table's scale, so flooring loses nothing and the entries
        // come back unchanged.
        const Point2 in[2] = {{8192, 0}, {0, 8192}};
        Point2 out[2];
        RotatePoints(2, 0, 0, t.degrees, in, out);
        EXPECT_EQ(out[0], (Point2{t.c, t.s})) << t.degrees;
        EXPECT_EQ(out[1], (Point2{int16_t(-t.s), t.c})) << t.degrees;
    }
}

TEST(KitTransforms, EachProductIsFlooredAlone) {
    // c = 7094, s = 4096 at 30 degrees; dx = 1, dy = 1:
    // x' = floor(0.866) - floor(0.5) = 0, y' = floor(0.5) + floor(0.866) = 0,
    // and with dx = dy = -1 each floor goes down: -1 - (-1) = 0, -1 + -1 = -2.
    const Point2 in[2] = {{1, 1}, {-1, -1}};
    Point2 out[2];
    RotatePoints(2, 0, 0, 30, in, out);
    EXPECT_EQ(out[0], (Point2{0, 0}));
    EXPECT_EQ(out[1], (Point2{0, -2}));
}

TEST(KitTransforms, RunsMayOverlapAndEmptyRunsDoNothing) {
    Figure inPlace = restingBike, apart{};
    // The separate output is the reference. In place, both new coordinates need the old x and y,
    // so storing x too early would spoil y.
    RotatePoints(12, 195, 555, 77, restingBike.data(), apart.data());
    RotatePoints(12, 195, 555, 77, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, apart);

    const Point2 marker{1234, -4321};
    // A negative count must not be taken as a large unsigned one; the marker shows that not even
    // the first point is written.
    for (int16_t n : {0, -1, -32768}) {
        Point2 out[1] = {marker};
        RotatePoints(n, 0, 0, 90, restingBike.data(), out);
        TranslatePoints(n, 5, 5, restingBike.data(), out);
        ScalePoints(n, 512, 512, restingBike.data(), out);
        EXPECT_EQ(out[0], marker) << n;
    }
}

TEST(KitTransforms, TranslateAddsAndKeepsSixteenBits) {
    Point2 p[2] = {{-5, 7}, {32767, -32768}};
    TranslatePoints(2, 10, -1, p, p);
    EXPECT_EQ(p[0], (Point2{5, 6}));
    // Both sums leave the 16-bit range and wrap: 32767 + 10 becomes 32777 - 65536 = -32759, and
    // -32768 - 1 becomes 32767.
    EXPECT_EQ(p[1], (Point2{-32759, 32767}));
}

} // namespace
