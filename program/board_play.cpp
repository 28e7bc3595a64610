#include "program/board_play.h"

#include <string>

#include "run_format/run_link.h"

void BoardPlay::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::roundStarted) client_.RoundStarted();
    if (event.kind == MachineEvent::Kind::roundEnded) {
        // The run so far ends here, at the round's end, before its end screen waits for a key.
        std::string fragment, error;
        if (RunLinkFragment(recording_.ScriptUpTo(event.atNs), fragment, error)) {
            constexpr std::string_view prefix = "#run=";
            if (fragment.starts_with(prefix)) fragment.erase(0, prefix.size());
            client_.RoundEnded({event.round.simulation, event.round.score, fragment});
        }
    }
    ObserverWrapper::Notice(event);
}
