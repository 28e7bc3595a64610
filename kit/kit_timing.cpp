/*
 * Gives each thread its own card pointers.
 */
#include "kit/kit_timing.h"

// Constant initialisation spares accesses a first-use check.
constinit thread_local CurrentCard currentCard;
