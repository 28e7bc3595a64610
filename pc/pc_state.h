// The inside of the emulated PC: everything its clock, display, keyboard,
// timer, speaker and run-time share. One plain struct, part of the machine
// (pc/machine.h), replaced whole when the machine starts.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "files/file_operations.h"
#include "host_interface/host.h"
#include "run_format/key_text.h"
#include "pc/dos_folder.h"
#include "pc/machine_profile.h"
#include "pc/round_report.h"
#include "pc/trace.h"

inline constexpr int64_t noEnd = INT64_MAX;

struct PcState {
    // Clock and display.
    int64_t nowNs = 0;
    int64_t nextRefresh = 1; // the first refresh not yet scanned out
    int64_t untilNs = noEnd; // the clock ends the program here
    bool finishTheLastMoment = false; // ... at the first step after reaching it
    int64_t nextEventNs = RefreshNs(1); // the earlier of the next refresh and the end

    // Keyboard.
    std::deque<KeyText> buffer;
    std::vector<ArrivingKey> arriving; // the keys of one refresh, on their way in
    bool errorReported = false;        // waits that end the program then end it with 1
    bool errorsToStandardError = true;

    // Time of day, the speaker and the random numbers (splitmix64).
    double clockAtStart = 0;
    int64_t toneEndNs = 0;
    uint64_t randomState = 0;

    // The ride trace's counts over the run, and the round under way.
    TraceCounters traceCounters;
    RoundUnderWay round;

    // DOS: the command line as it hands it over, the operations its saves
    // write with and the folder it runs the game in.
    std::string commandLine;
    FileOperations files;
    DosFolder folder;
    std::string failedFile; // the whole path of the file the last DOS file operation failed on
};
