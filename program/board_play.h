// A game played for the board: the board's client hears of each ride's
// start (it asks for the round's ticket) and of each round's end, with the
// run so far from the run's recording as the text of its link.
#pragma once

#include "board_client/board_client.h"
#include "host_interface/host.h"
#include "program/run_recording.h"

class BoardPlay : public ObserverWrapper {
public:
    BoardPlay(MachineObserver& inner, BoardClient& client, const RunRecording& recording)
        : ObserverWrapper(inner), client_(client), recording_(recording) {}

    void Notice(const MachineEvent& event) override;

private:
    BoardClient& client_;
    const RunRecording& recording_;
};
