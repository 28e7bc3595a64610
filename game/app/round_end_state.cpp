/*
 * Holds the single roundEnd object that its header shares, zero at load.
 */
#include "game/app/round_end_state.h"

RoundEndState roundEnd;
