// Starting the emulated PC and running a program on it.
#pragma once

#include <cstdint>
#include <string>

#include "files/file_operations.h"
#include "host/host.h"
#include "pc/pc_state.h"

struct PcSetup {
    double clockAtStart = 0;   // the time of day at the start, seconds since midnight
    int64_t untilNs = noEnd;   // the clock ends the program here
    std::string commandLine;   // as DOS hands it over
};

// The machine as at power-on, talking to host: clock 0, an empty keyboard,
// the card's memory and palette zero, random numbers seeded with 0; DOS's
// saves write with files (a test's faulty disk). The host must outlive the run.
void StartPc(Host& host, const PcSetup& setup, const FileOperations& files = {});

// Runs a program from its entry: the first refresh (time 0) first, then the
// program until it ends. A failure of the run-time becomes its error report.
// Returns the exit status.
int RunOnPc(void (*entry)());
