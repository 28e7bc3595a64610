// Distinct rides from one recorded run: the same keys under another clock
// in the run's head line, each key moved by a few milliseconds. The clock
// seeds the ramps (each clock a tenth of a second from the others rides
// other ramps) and the keys' times change the jumps, so the board takes
// each as a ride of its own. Written with the run's own codec, as the game
// writes a link.
#pragma once

#include <cstdint>
#include <string>

#include "run_format/key_script.h"

class RunVariants {
public:
    // False with the reason when the file is no run.
    bool Load(const std::string& path, std::string& error);
    // The clock of variant n: tenths of a second from 1.0 s on, each its own.
    static double ClockOf(int64_t n);
    // The link fragment (the text after "#run=") of variant n.
    std::string Fragment(int64_t n) const;

private:
    KeyScript run_;
};
