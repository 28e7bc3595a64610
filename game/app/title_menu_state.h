// The mode menu of the title screen: its globals and its steps. All zero or
// empty at load and after every restart.
#pragma once

#include <cstdint>

#include "game/gfx/bike_model.h"
#include "kit/kit.h"

// The two places of the ball, beside "Arcade Mode" and "Simulation Mode".
inline constexpr Point2 arcadeBallPlace{332, 105};
inline constexpr Point2 simulationBallPlace{318, 126};

struct TitleMenuState {
    Point2 menuBall;
    PointList pointerShape; // points 1 to 4: the cross around the ball's centre
    int16_t pointerAngle = 0;
    double pulseLevel = 0;
    double pulseStep = 0;
    bool operator==(const TitleMenuState&) const = default;
};

// The cross, the ball at Arcade and the pulse's step, after the rows are drawn.
void setUpMenu();
// One pass of the menu loop; true when Enter leaves the loop. Esc ends the program.
bool runMenuPass();
// The red of the pulsing row as the DAC gets it: the low 8 bits of the rounded level.
uint8_t pulseRed(double level);
