// The ride scene on the drawing page: the bike from its pose, and the ground
// line with the ramp, which moves on by the speed in every call.
#pragma once

#include <cstdint>

// The bike from points 1 to 12 of bike.bikePose, all in colour 250 once the
// crash palette is on.
void drawBike();

// Advances ride.rampX by the speed, then draws the ground and the ramp.
void drawGroundAndRamp();

// The figure's two circles, one disc and eight lines in the given colours
// and radii; the intro zoom draws its larger bikes through it too.
void drawBikeFigure(int16_t wheelColour, int16_t frameColour, int16_t riderColour,
                    int16_t wheelRadius, int16_t headRadius);
