// One emulated machine: all of its state in one plain object, the card's,
// the PC's and, in a machine of the game's own kind (game/app/game_state.h),
// the game's. It holds no pointer to the world outside, so a copy of it is
// a snapshot of the machine, and assigning a snapshot back restores it.
//
// The code of the PC and of the game reaches the machine it runs through
// this thread's running machine (`running`, below): each thread runs at most
// one machine at a time, and many threads run many machines side by side.
#pragma once

#include <memory>

#include "host_interface/host.h"
#include "kit/video_state.h"
#include "pc/pc_state.h"

class Machine {
public:
    Machine() = default;
    virtual ~Machine() = default;

    VideoState video;
    PcState pc;

    // A copy of all of the machine's state, of its own kind: a snapshot.
    virtual std::unique_ptr<Machine> Copy() const { return std::unique_ptr<Machine>(new Machine(*this)); }
    // Takes all of the state of snapshot, a machine of the same kind.
    virtual void Restore(const Machine& snapshot) { *this = snapshot; }

protected:
    // Copies only through Copy and Restore, which keep the machine's kind.
    Machine(const Machine&) = default;
    Machine& operator=(const Machine&) = default;
};

// The machine this thread runs, and the world it reaches (its host) and who
// watches it: outside the machine's state, so that the state copies whole.
// All null while no machine runs on the thread (before StartPc, after StopPc).
struct RunningMachine {
    Machine* machine = nullptr;
    HostServices* host = nullptr;
    MachineObserver* observer = nullptr;
};

extern constinit thread_local RunningMachine running;

inline PcState& pc() { return running.machine->pc; }

// Runs machine from now on, on this thread, with the same host and observer:
// the machine a snapshot was restored into goes on where this one stands.
void SwitchRunningMachine(Machine& machine);
