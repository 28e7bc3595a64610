// A ride's identity for the board: a 128-bit hash (XXH3) of its trace lines
// from its start, each without the columns that place the ride in its run
// (run, frame, ms), so the same ride hashes alike whenever it starts and
// whatever rounds came before it, and without its key, so a key that changes
// nothing of the ride (a copy with keys sprinkled in) leaves it the same.
// The trace lines, rather than a copy of the game's variables, because they
// are the ride's state as the game shows it to observers, floats written
// exactly, and the game's variables stay the game's: a ride's hash can be
// worked out again from a --trace file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class RideHash {
public:
    RideHash();
    ~RideHash();
    RideHash(const RideHash&) = delete;
    RideHash& operator=(const RideHash&) = delete;

    // A new ride begins.
    void Restart();
    // A ride trace line (not the header).
    void AddTraceLine(std::string_view line);
    // The hash of the lines since the start, as 32 lower-case hex digits.
    std::string Hex() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The part of a ride trace line that is the ride's state: all but its run, frame, ms and key columns.
std::string_view RideStateOfTraceLine(std::string_view line);
