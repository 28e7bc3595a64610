// The bike zooming in from ten times its size to its resting place before a run.
#pragma once

// 19 frames on pages of its own, shown 1 and drawn 0 first; leaves the last
// frame drawn on page 0, unshown, and bike.bikeModel holding the raw outline.
void introZoom();

// One frame's picture at a size (10 down to 1) on the drawing page, which it
// does not clear: the ground line and the figure scaled from the raw outline.
void drawZoomFrame(float size);
