// --verify: what a run did, watched as it replays headless. Each round's
// facts are the game's own report at its end (pc/round_report.h: mode, score,
// best trick, boosts, master word, frame delay, its times and how it ended);
// its ride is the hash of its trace lines (program/ride_hash.h). The answer
// is the run's VerifiedRun (run_format/verified_run.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_interface/host.h"
#include "program/ride_hash.h"
#include "run_format/verified_run.h"

class VerifyingObserver : public ObserverWrapper {
public:
    explicit VerifyingObserver(MachineObserver& inner) : ObserverWrapper(inner) {}

    void Notice(const MachineEvent& event) override;
    bool Tracing() override { return true; }
    void TraceLine(std::string_view line) override;

    // The rounds the game reported, each with its ride.
    const std::vector<VerifiedRound>& Rounds() const { return rounds_; }
    // The message of the game's own run-time error, when it stopped with one
    // (the run's doing), and of a failure of the machine under it (the verifier's).
    const std::optional<std::string>& GameError() const { return gameError_; }
    const std::optional<std::string>& MachineFailure() const { return machineFailure_; }

private:
    std::vector<VerifiedRound> rounds_;
    bool inRide_ = false;
    RideHash ride_;
    std::optional<std::string> gameError_, machineFailure_;
};

// The longest run --verify replays, in milliseconds of emulated time.
inline constexpr int64_t verifyLongestMs = 4 * 3600 * 1000;
