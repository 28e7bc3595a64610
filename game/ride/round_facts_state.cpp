/*
 * Defines the round facts, which start at zero.
 */
#include "game/ride/round_facts_state.h"

RoundFactsState roundFacts;
