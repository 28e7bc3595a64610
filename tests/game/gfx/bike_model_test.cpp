/*
 * Checks the bike's figure as whole-pixel points after it is built, turned and lifted.
 * placeBikeModel sets the model at rest, turnBikePose derives the pose from it, and liftBikePose
 * then shifts that pose. Each pose is compared with the rest figure or with worked coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/gfx/bike_model.h"
#include "support/test_machine.h"
#include "game/app/game_state.h"

namespace {

// The figure at rest, points 1 to 12.
const std::array<Point2, 12> restPose{{{218, 563},
                                       {181, 563},
                                       {188, 552},
                                       {211, 552},
                                       {203, 548},
                                       {209, 535},
                                       {190, 552},
                                       {203, 556},
                                       {196, 563},
                                       {201, 541},
                                       {202, 547},
                                       {207, 550}}};

// Entry 0 of the list is not part of the figure, so point 1 becomes element 0 of the result.
std::vector<Point2> figure(const PointList& list) { return {list.begin() + 1, list.begin() + 13}; }
std::vector<Point2> rest() { return {restPose.begin(), restPose.end()}; }

// The turn must come first: it makes the pose anew from the model and would discard an earlier
// lift. For the same reason repeated calls do not add up.
std::vector<Point2> poseAt(float flipAngle, float pitch, float height) {
    turnBikePose(flipAngle, pitch);
    liftBikePose(height);
    return figure(bike().bikePose);
}

class BikeModel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        bike() = {}; // the lists are made whole by the first transform
        placeBikeModel();
    }
};

TEST_F(BikeModel, RestsOnTheGroundWithFlooredScaling) {
    EXPECT_EQ(figure(bike().bikeModel), rest());
    EXPECT_EQ(poseAt(0, 0, 0), rest());
    // Wheels of radius 7 touch the ground row; flooring puts them 37 apart.
    EXPECT_EQ(bike().bikePose[1].y + 7, 570);
    EXPECT_EQ(bike().bikePose[1].x - bike().bikePose[2].x, 37);
}

TEST_F(BikeModel, RebuildingStartsFromTheRawOutline) {
    // SetUp has already placed the model once. A second placing that scaled the scaled points
    // again would miss the rest figure.
    placeBikeModel();
    EXPECT_EQ(figure(bike().bikeModel), rest());
    buildBikeModel();
    EXPECT_EQ(bike().bikeModel[2], (Point2{-50, -15}));
    EXPECT_EQ(bike().bikeModel[6], (Point2{25, -90}));
}

// Halves round to the even degree: 0.5 goes to 0, 359.5 to 360, and both 1.5 and 2.5 to 2.
TEST_F(BikeModel, FlipAnglesRoundToWholeDegrees) {
    for (float angle : {360.0f, 720.0f, -360.0f, 359.5f, 0.5f})
        EXPECT_EQ(poseAt(angle, 0, 0), rest()) << angle;
    const std::vector<Point2> two = poseAt(2, 0, 0);
    EXPECT_NE(two, rest());
    EXPECT_EQ(poseAt(1.5f, 0, 0), two);
    EXPECT_EQ(poseAt(2.5f, 0, 0), two);
}

TEST_F(BikeModel, PitchTurnsAboutTheRearWheel) {
    const std::vector<Point2> pose = poseAt(0, -35, 0);
    // The front wheel is 37 pixels ahead of the rear one. Turned by 35 degrees it is 30.3 across
    // and 21.2 up, so (181 + 30.3, 563 - 21.2) floors to (211, 541).
    EXPECT_EQ(pose[0], (Point2{211, 541}));
    EXPECT_EQ(pose[1], (Point2{181, 563}));
}

TEST_F(BikeModel, HalfTurnPutsTheHeadBelowTheWheels) {
    const std::vector<Point2> pose = poseAt(180, 0, 0);
    // Rows grow downwards, so a larger y is lower on the screen.
    EXPECT_GT(pose[5].y, pose[0].y);
    EXPECT_GT(pose[5].y, pose[1].y);
    EXPECT_GT(pose[1].x, pose[0].x); // front and rear changed sides
}

TEST_F(BikeModel, HeightMovesEveryPointByWholePixels) {
    struct Case {
        float height;
        int dy;
    };
    // Negative heights move the bike up. Halves go to the even pixel here too: -0.5 moves nothing
    // and -1.5 moves it by -2.
    for (const Case c : {Case{-100, -100}, Case{-0.5f, 0}, Case{0.5f, 0}, Case{-1.5f, -2}}) {
        const std::vector<Point2> pose = poseAt(0, 0, c.height);
        for (size_t i = 0; i < pose.size(); ++i) {
            EXPECT_EQ(pose[i].x, restPose[i].x) << c.height;
            EXPECT_EQ(pose[i].y, restPose[i].y + c.dy) << c.height;
        }
    }
}

} // namespace
