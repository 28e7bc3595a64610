/*
 * Defines the one shared set of timing hooks.
 */
#include "kit/kit_timing.h"

// Both hooks are null before any dynamic initialiser runs.
KitTiming kitTiming;
