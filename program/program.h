// The program as a whole: the options, the host they choose, the outputs
// around it, the emulated PC and the game on it. main() is a thin shell over
// RunProgram, so that tests can run the whole program in-process.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/window_host.h"
#include "pc/machine.h"

// The game the program runs: its entry (start-up and the main cycle, which
// return only by the end of the program), and its records file, which --dir
// gives a fresh copy of the one that comes with the game when it has none;
// and the machine it runs on, of the game's kind (none: a machine of the card
// and the PC alone, for a program that keeps no state of its own).
struct GameProgram {
    void (*main)() = nullptr;
    const char* recordsFile = nullptr;
    std::string_view recordsFileAsShipped;
    std::unique_ptr<Machine> (*newMachine)() = nullptr;
};

// Runs the program with the arguments that follow its name; returns the exit
// status. A window keeps step with window.clock and renders its clips with
// window.clipProgram (tests give their own). alsoWatching, when given, watches
// the machine last, after every output (a test's look at each refresh).
int RunProgram(const std::vector<std::string>& args, const GameProgram& game,
               const WindowRunSeams& window = {}, MachineObserver* alsoWatching = nullptr);
