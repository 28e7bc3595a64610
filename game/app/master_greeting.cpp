/*
 * Centres the greeting around x 400 and dissolves it in, character by character.
 */
#include "game/app/master_greeting.h"

#include "game/gfx/text.h"
#include "kit/numbers.h"

int16_t masterGreetingX(int i) {
    const double n = static_cast<double>(masterGreeting.size());
    // With 23 characters, i = 1 gives 400 - 92 + 8 = 316.
    return RoundToInt16(400.0 - (8.0 * n) / 2.0 + 8.0 * i);
}

void showMasterGreeting() {
    for (size_t i = 1; i <= masterGreeting.size(); ++i) {
        dissolveText(masterGreeting.substr(i - 1, 1), 10, masterGreetingX(static_cast<int>(i)), 50, 1);
    }
}
