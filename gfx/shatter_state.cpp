/*
 * Defines the one shatter state that all its users share.
 */
#include "gfx/shatter_state.h"

ShatterState shatter;
