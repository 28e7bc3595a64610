// The picture as the page shows it: the game's 800 x 600 scaled to the
// canvas's size in device pixels with the window's sharp scaling, and put on
// the canvas from here, in one call to the page a picture.
#pragma once

#include <cstdint>

// Scales the picture (width x height, the canvas's RGBA) to the canvas and
// puts on it the canvas rows that show a changed row (rowsChanged: a flag a
// picture row, or null for all); all of them when the canvas's size changed.
void PresentView(const uint32_t* picture, int width, int height, const uint8_t* rowsChanged);

// The picture's owner goes: the page keeps a copy of it (the last one
// presented) to show after the run, and the view draws no more from it.
void KeepViewPicture(const uint32_t* picture, int width, int height);

// The last picture presented, scaled and put on the canvas whole: the page
// calls this when the canvas changes size, between the program's waits.
extern "C" void farrowick_view_redraw();
