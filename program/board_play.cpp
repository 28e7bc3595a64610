#include "program/board_play.h"

#include <string>

#include "run_format/run_link.h"

namespace {

constexpr int64_t runEndAfterRoundNs = 1'000'000;

} // namespace

void BoardPlay::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::roundStarted) client_.RoundStarted();
    if (event.kind == MachineEvent::Kind::roundEnded) {
        // The run so far ends here, just after the round's end (a replay
        // stops as its clock reaches the end, before what happens then), and
        // before its end screen waits for a key.
        std::string fragment, error;
        if (RunLinkFragment(keptRun_.ScriptUpTo(event.atNs + runEndAfterRoundNs), fragment, error)) {
            if (fragment.starts_with(runLinkMarker)) fragment.erase(0, runLinkMarker.size());
            client_.RoundEnded({event.round.simulation, event.round.score, fragment});
        }
    }
    ObserverWrapper::Notice(event);
}
