// A game played for the board: the board's client hears of each ride's
// start (it asks for the round's ticket) and of each round's end, with the
// run so far from the run's recording as the text of its link.
#pragma once

#include "board_client/board_client.h"
#include "host_interface/host.h"
#include "program/kept_run.h"

class BoardPlay : public ObserverWrapper {
public:
    BoardPlay(MachineObserver& inner, BoardClient& client, const KeptRun& keptRun)
        : ObserverWrapper(inner), client_(client), keptRun_(keptRun) {}

    void Notice(const MachineEvent& event) override;

private:
    BoardClient& client_;
    const KeptRun& keptRun_;
};
