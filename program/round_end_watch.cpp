/*
 * Lifts the run's end and arms the replay's hold when a crash comes close before the end line with
 * no key after it.
 */
#include "program/round_end_watch.h"

#include "pc/clock.h"
#include "pc/pc.h"

void RoundEndWatch::Notice(const MachineEvent& event) {
    inner().Notice(event);
    if (event.kind != MachineEvent::Kind::roundEnded || event.round.ending != RoundEnding::crash ||
        replay_.HasKeysAfter(event.atNs) || endNs_ - event.atNs > sentAtCrashNs)
        return;
    SetEndOfRun(noEnd);
    replay_.HoldAtNextWait();
}
