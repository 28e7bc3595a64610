// The bike figure: 12 points (indices 1 to 12 of a 25-point list) and the
// transforms that turn it into the pose drawn in a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/kit.h"

// A list of points with indices 0 to 24, created by start-up.
using PointList = std::vector<Point2>;
inline constexpr int pointListSize = 25;

struct BikeState {
    PointList bikeModel;
    PointList bikePose;
    int16_t crashPaletteOn = 0;
    bool operator==(const BikeState&) const = default;
};

void buildBikeModel();
void placeBikeModel();
void turnBikePose(float flipAngle, float pitch);
void liftBikePose(float height);
