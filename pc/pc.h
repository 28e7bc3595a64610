// Starting the emulated PC, running a program on it, and taking it down.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_operations.h"
#include "host_interface/host.h"
#include "pc/dos_folder.h"
#include "pc/machine.h"
#include "pc/pc_state.h"

struct PcSetup {
    double clockAtStart = 0;   // the time of day at the start, seconds since midnight
    int64_t untilNs = noEnd;   // the clock ends the program here
    std::string commandLine;   // as DOS hands it over
    DosFolder folder{};        // the game's files: the current folder unless said otherwise
    // The game finishes what it does at the very time of untilNs, and the
    // run ends at its next step of the clock: a watched replay and --verify
    // see a round's end reported at its run's end line (a run sent at its crash).
    bool finishTheLastMoment = false;
    bool errorsToStandardError = true; // the run-time's error report on standard error too (--verify says it itself)
};

// Powers machine on as the one this thread runs, served by host and watched
// by observer: clock 0, an empty keyboard, the card's memory and palette
// zero, random numbers seeded with 0; DOS's saves write with files (a test's
// faulty disk). Machine, host and observer must outlive the run (until StopPc).
void StartPc(Machine& machine, HostServices& host, MachineObserver& observer, const PcSetup& setup,
             const FileOperations& files = {});

// Takes the machine down: the thread lets go of it, its host and its
// observer, and the kit's work takes no time again. The machine keeps its
// state (the card its memory), for a last look.
void StopPc();

// The machine on for one scope: started at its start, taken down at its end.
class PoweredPc {
public:
    PoweredPc(Machine& machine, HostServices& host, MachineObserver& observer, const PcSetup& setup,
              const FileOperations& files = {}) {
        StartPc(machine, host, observer, setup, files);
    }
    ~PoweredPc() { StopPc(); }
    PoweredPc(const PoweredPc&) = delete;
    PoweredPc& operator=(const PoweredPc&) = delete;
};

// Runs a program from its entry: the first refresh (time 0) first, then the
// program until it ends. A failure of the run-time becomes its error report.
// Returns the exit status.
int RunOnPc(void (*entry)());
