// Text and colour on the drawing page: centred texts in the game's colour
// codes, palette entries, and texts that dissolve in pixel by pixel.
#pragma once

#include <cstdint>
#include <string_view>

// Colour codes: -1 black on white, -2 black on blue, any other value that
// palette index on black.
void drawCentredText(int16_t colourCode, std::string_view text, int16_t centreX, int16_t topY);
void setDacEntry(int16_t index, int16_t red, int16_t green, int16_t blue);
void dissolveText(std::string_view text, int16_t colour, int16_t x, int16_t y, int16_t delay);
