// The crashed bike bursts into flames: a flame ramp in the upper palette and
// a fire filter that lets colour rise from the bike, pixel by pixel.
#pragma once

#include <cstdint>

struct CrashFlameState {
    int16_t flameBias = 0; // 0, 1 or 2, drawn anew for each pass of the fire
    bool operator==(const CrashFlameState&) const = default;
};

// Entries 17 to 255 from black through red and yellow to near-white; from
// then on the bike is drawn in colour 250.
void setCrashPalette();

// The fire filter over the pixels of row strictly between fromX and toX.
void flameRow(int16_t row, int16_t fromX, int16_t toX);

// 45 passes of the filter over rows 525 to 600 around the bike's place.
void burnBike();
