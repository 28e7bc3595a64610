// The answer of `farrowick --verify`: what a run did when it was played
// again, as the machine reported it (the run's head, each round's facts, the
// records it left). One JSON line, written and read here alone, by the
// program that prints it and by the board that reads it:
//   {"version":1,"clock":1000,"endMs":20000.0,"rounds":[{"mode":"arcade",
//    "score":-150,"bestTrick":2,"boosts":0,"master":false,"delay":0,
//    "startMs":300.0,"endMs":15016.666,"ending":"crash","reachedMs":8016.666,
//    "ride":"<32 hex digits>"}],"records":"<latin-1 text>"|null}
// Times are emulated milliseconds to the microsecond (cut, not rounded).
// Its size is bounded by its rounds and its records, never by the run's
// command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_format/round_ending.h"

struct VerifiedRound {
    bool simulation = false; // "mode": "arcade" | "simulation"
    int score = 0;           // the game's signed 16-bit score
    int bestTrick = 0;       // the most flips of one landing: the larger of its front and back flips
    int boosts = 0;          // "~" presses that multiplied the score
    bool master = false;
    int delay = 0;
    int64_t startNs = 0; // the ride's start (the title's Enter), from the run's start
    int64_t endNs = 0;   // the round's end: its crash, its Esc, or the run's end
    RoundEnding ending = RoundEnding::cut;
    int64_t reachedNs = 0; // from startNs, when the score first equalled its final value
    std::string ride;      // 32 hex digits: the hash of the ride's state frame by frame from its start
    bool operator==(const VerifiedRound&) const = default;
};

struct VerifiedRun {
    int version = 1;         // the game's behaviour version
    double clockSeconds = 0; // the run's clock
    int64_t endNs = 0;       // where the replay ended
    std::vector<VerifiedRound> rounds;
    std::optional<std::string> records; // the bytes of the records file the run left
    bool operator==(const VerifiedRun&) const = default;
};

// What a reader takes: more is refused, not cut.
inline constexpr size_t verifiedRunMostRounds = 65536;
inline constexpr size_t verifiedRunRecordsLongest = 64 * 1024;
inline constexpr int64_t verifiedRunLatestEndMs = 50'000'000'000; // the latest end a run may ask for
inline constexpr size_t verifiedRideHashDigits = 32;

// The run as one line of JSON, with its line end. Times are cut to the
// microsecond, so a run read back from it equals it when its times are whole
// microseconds.
std::string VerifiedRunJson(const VerifiedRun& run);

// Reads what VerifiedRunJson writes, strictly: every field there, of its type
// and within its bounds, none other; false with the reason in error (run is
// then unspecified).
bool ReadVerifiedRunJson(std::string_view json, VerifiedRun& run, std::string& error);

std::string_view RoundEndingName(RoundEnding ending);
