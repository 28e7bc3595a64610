#include "game/ride/round_facts.h"

#include <algorithm>
#include <limits>

#include "game/app/flow_state.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts_state.h"
#include "game/app/game_state.h"

RoundReport roundReport() {
    return {.simulation = flow().gameMode != arcadeMode,
            .score = ride().score,
            .bestTrick = roundFacts().bestTrick,
            .boosts = roundFacts().boosts,
            .master = flow().masterMode == 1,
            .delay = flow().frameDelay};
}

// Equal counts are front flips, as the records name them; the count is the same either way.
void countLanding(int16_t frontFlips, int16_t backFlips) {
    roundFacts().bestTrick = std::max({roundFacts().bestTrick, frontFlips, backFlips});
}

void countBoost() {
    if (roundFacts().boosts < std::numeric_limits<int32_t>::max()) ++roundFacts().boosts;
}
