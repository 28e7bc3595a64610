// Starting the emulated PC, running a program on it, and taking it down.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_operations.h"
#include "host_interface/host.h"
#include "pc/dos_folder.h"
#include "pc/pc_state.h"

struct PcSetup {
    double clockAtStart = 0;   // the time of day at the start, seconds since midnight
    int64_t untilNs = noEnd;   // the clock ends the program here
    std::string commandLine;   // as DOS hands it over
    DosFolder folder{};        // the game's files: the current folder unless said otherwise
    bool errorsToStandardError = true; // the run-time's error report on standard error too (--verify says it itself)
};

// The machine as at power-on, served by host and watched by observer: clock
// 0, an empty keyboard, the card's memory and palette zero, random numbers
// seeded with 0; DOS's saves write with files (a test's faulty disk). Host
// and observer must outlive the machine (until StopPc).
void StartPc(HostServices& host, MachineObserver& observer, const PcSetup& setup, const FileOperations& files = {});

// Takes the machine down: it lets go of its host and observer, and the kit's
// work takes no time again. The card keeps its memory, for a last look.
void StopPc();

// The machine on for one scope: started at its start, taken down at its end.
class PoweredPc {
public:
    PoweredPc(HostServices& host, MachineObserver& observer, const PcSetup& setup, const FileOperations& files = {}) {
        StartPc(host, observer, setup, files);
    }
    ~PoweredPc() { StopPc(); }
    PoweredPc(const PoweredPc&) = delete;
    PoweredPc& operator=(const PoweredPc&) = delete;
};

// Runs a program from its entry: the first refresh (time 0) first, then the
// program until it ends. A failure of the run-time becomes its error report.
// Returns the exit status.
int RunOnPc(void (*entry)());
