// The title screen and the mode menu.
#pragma once

#include <cstdint>

// Draws the title screen and runs the mode menu; returns the chosen GameMode.
// Esc ends the program.
int16_t runTitleScreen();
