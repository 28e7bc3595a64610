// The bike figure and the three transforms that pose it for a frame.
#include "game/gfx/bike_model.h"

#include <array>

#include "kit/numbers.h"
#include "game/app/game_state.h"

namespace {

constexpr int16_t figurePoints = 12; // indices 1 to 12 of a list

// The raw outline in model units: x forward, negative y up.
constexpr std::array<Point2, figurePoints> rawOutline{{
    {50, -15},  // front wheel centre
    {-50, -15}, // rear wheel centre
    {-30, -45}, // rear top of the frame
    {30, -45},  // front top of the frame
    {10, -55},  // handlebar end of the fork
    {25, -90},  // rider's head
    {-25, -45}, // hip
    {10, -35},  // knee
    {-10, -15}, // foot
    {5, -75},   // shoulder
    {7, -57},   // elbow
    {20, -50},  // hand
}};

constexpr int16_t restScale = 95; // 95/256 of the raw size
constexpr int16_t restX = 200;
constexpr int16_t restY = 569;
constexpr int16_t flipCentreX = 195, flipCentreY = 555;
constexpr int16_t pitchCentreX = 181, pitchCentreY = 563; // the rear wheel at rest

// Start-up creates both lists; one that is missing or short is made whole
// here so that no transform ever steps past its end.
Point2* figureOf(PointList& list) {
    if (list.size() < static_cast<size_t>(pointListSize)) list.resize(pointListSize);
    return &list[1];
}

} // namespace

void buildBikeModel() {
    Point2* model = figureOf(bike().bikeModel);
    for (int i = 0; i < figurePoints; ++i) model[i] = rawOutline[static_cast<size_t>(i)];
}

void placeBikeModel() {
    buildBikeModel();
    Point2* model = figureOf(bike().bikeModel);
    ScalePoints(figurePoints, restScale, restScale, model, model);
    TranslatePoints(figurePoints, restX, restY, model, model);
}

void turnBikePose(float flipAngle, float pitch) {
    const Point2* model = figureOf(bike().bikeModel);
    Point2* pose = figureOf(bike().bikePose);
    RotatePoints(figurePoints, flipCentreX, flipCentreY, RoundToInt16(flipAngle), model, pose);
    RotatePoints(figurePoints, pitchCentreX, pitchCentreY, RoundToInt16(pitch), pose, pose);
}

void liftBikePose(float height) {
    Point2* pose = figureOf(bike().bikePose);
    TranslatePoints(figurePoints, 0, RoundToInt16(height), pose, pose);
}
