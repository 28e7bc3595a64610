// --verify: what a run did, watched as it replays headless: each round's
// mode, score, best trick (the most flips landed in one jump), boosts (its
// "~" presses), master word and frame delay, from the game's word at the end
// of the round and the ride's per-frame trace, and at the end one JSON
// object with them, the run's own head and the records it left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_interface/host.h"
#include "run_format/key_script.h"

struct VerifiedRound {
    RoundReport report;
    int bestTrick = 0;
    int boosts = 0;
    std::optional<int64_t> endNs; // none: the run ended during the round
};

class RunVerifier : public ObserverWrapper {
public:
    explicit RunVerifier(MachineObserver& inner) : ObserverWrapper(inner) {}

    void Notice(const MachineEvent& event) override;
    bool Tracing() override { return true; }
    void TraceLine(std::string_view line) override;

    // The rounds so far, the one under way last (its score the trace's last).
    std::vector<VerifiedRound> Rounds() const;

private:
    std::vector<VerifiedRound> rounds_;
    std::optional<VerifiedRound> current_;
    int keyColumn_ = -1, frontColumn_ = -1, backColumn_ = -1, scoreColumn_ = -1;
};

// The JSON object of a verified run, on one line with its line end.
std::string VerifiedRunJson(const KeyScript& run, double clockSeconds, const std::string& commandLine, int64_t endNs,
                            const std::vector<VerifiedRound>& rounds, const std::optional<std::string>& records);

// The longest run --verify replays, in milliseconds of emulated time.
inline constexpr int64_t verifyLongestMs = 4 * 3600 * 1000;
