/*
 * Holds the single shatter object; its pixel list starts empty and needs its size before
 * captureBox.
 */
#include "game/gfx/shatter_state.h"

ShatterState shatter;
