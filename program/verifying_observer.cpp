/*
 * Builds a record of each ended round from its report and a hash of the trace lines seen during
 * it. A round's start resets the hash and its end reads it, so lines between rounds count for
 * none.
 */
#include "program/verifying_observer.h"

void VerifyingObserver::Notice(const MachineEvent& event) {
    switch (event.kind) {
    case MachineEvent::Kind::roundStarted:
        inRide_ = true;
        ride_.Restart();
        break;
    case MachineEvent::Kind::roundEnded: {
        const RoundReport& r = event.round;
        rounds_.push_back({.simulation = r.simulation,
                           .score = r.score,
                           .bestTrick = r.bestTrick,
                           .boosts = r.boosts,
                           .master = r.master,
                           .delay = r.delay,
                           .startNs = r.startNs,
                           .endNs = r.endNs,
                           .ending = r.ending,
                           .reachedNs = r.reachedNs,
                           .ride = ride_.Hex()});
        inRide_ = false;
        break;
    }
    case MachineEvent::Kind::error:
        // Only the first failure of each sort is kept, and the two sorts apart, so a game error
        // does not hide a machine failure.
        if (event.machineFailed && !machineFailure_) machineFailure_ = event.text;
        if (!event.machineFailed && !gameError_) gameError_ = event.text;
        break;
    default: break;
    }
    ObserverWrapper::Notice(event);
}

void VerifyingObserver::TraceLine(std::string_view line) {
    // The header (once in a run, at its first ride frame) is not the ride's.
    if (inRide_ && line.rfind("run,", 0) != 0) {
        ride_.AddTraceLine(line);
    }
    ObserverWrapper::TraceLine(line);
}
