// The text lines of a ride frame: score and high score on top, the jump in
// progress or the last landing at the bottom.
#pragma once

void drawRideHud();
