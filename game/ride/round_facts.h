// The round as the game tells it to the machine (pc/round_report.h): mode,
// score, best trick, boosts, master word and frame delay, as they stand.
#pragma once

#include "pc/round_report.h"

RoundReport roundReport();

// A scored landing of front and back flips; a "~" press that multiplied the score.
void countLanding(int16_t frontFlips, int16_t backFlips);
void countBoost();
