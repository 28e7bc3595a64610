// The bike zooming in from ten times its size to its resting place before a run.
#pragma once

// 19 frames on pages of its own, shown 1 and drawn 0 first; leaves the last
// frame drawn on page 0, unshown, and bike.bikeModel holding the raw outline.
void introZoom();
