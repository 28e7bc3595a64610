// "GAME OVER" as a cloud of pixels: the text's box is captured from the
// screen, its pixels fly in from random places to form the text, hold, and
// fly back out to where they started.
#pragma once

#include <cstdint>

// Boxes are given as first and last column and row counted from 1: column c
// is screen x = c - 1, row r is screen y = r - 1. Pixels run column by column.

// Stores the colours of the box in gameOverPixels from index 1 on.
void captureBox(int16_t firstCol, int16_t firstRow, int16_t lastCol, int16_t lastRow);

// Flies the captured box in to its home (homeX, homeY), holds it for 36
// timer ticks or until a key is waiting, and flies it out again. divisor is
// about how many pixels the fastest pixel moves a frame.
void shatterText(int16_t firstCol, int16_t firstRow, int16_t lastCol, int16_t lastRow,
                 int16_t homeX, int16_t homeY, int16_t divisor);

// The number of frames of a flight for a largest distance on either axis.
int16_t flightSteps(double largestDistance, int16_t divisor);
