// What a program on the machine says of its rounds, for whoever watches it
// (a verifier of runs): events, not lines of the event log. The program
// tells the round's start, how it stands after each of its frames, and its
// end; the machine adds the times from its clock: the start, the end, and
// when the round's score first equalled its final value. A run that ends
// during a round (its end, --until, a closed window) reports it cut off.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "host_interface/host.h"
#include "run_format/round_ending.h"

// The round under way, as the machine keeps it between its start and end.
struct RoundUnderWay {
    bool started = false;
    RoundReport latest;                              // the program's word after its last frame
    std::unordered_map<int, int64_t> firstReachedNs; // each score it has had, and when first
};

void ReportRoundStart(const RoundReport& round);
// After each frame: mode, score, best trick, boosts, master, delay so far.
void ReportRoundProgress(const RoundReport& round);
void ReportRoundEnd(const RoundReport& round, RoundEnding ending);
// The machine's run has ended: a round still under way is reported cut off now.
void ReportRoundCut();
