// The machine's part of a round's report: the times. A round's final score is
// reached when the round first had it, though it went away and came back; a
// run that ends during a round reports it cut off then.
#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/round_report.h"

namespace {

class RoundsSeen : public MachineObserver {
public:
    void Notice(const MachineEvent& event) override {
        if (event.kind == MachineEvent::Kind::roundEnded) ended.push_back(event.round);
        if (event.kind == MachineEvent::Kind::roundStarted) started.push_back(event.round);
    }
    std::vector<RoundReport> started, ended;
};

constexpr int64_t ms = 1'000'000;

TEST(RoundReport, TheFinalScoreIsReachedWhenTheRoundFirstHadIt) {
    struct Case {
        std::vector<int> scores; // after each frame, 1 ms apart, from 1 ms after the start
        int64_t reachedMs;
    };
    const Case cases[] = {
        {{}, 0},                  // never scored: 0 from the start
        {{0, 0, 0}, 0},           //
        {{40, 40, 40}, 1},        // scored at once, and kept
        {{40, -110, 40}, 1},      // a missed trick, then the same score again
        {{40, -110, -110}, 2},    //
        {{40, 60, 0, 60, 60}, 2}, // a boost, a fall to the start's 0, the boost's score again
    };
    for (const Case& c : cases) {
        HostServices nothing;
        RoundsSeen seen;
        Machine state;
        PoweredPc machine(state, nothing, seen, PcSetup{});
        AdvanceClock(500 * ms);
        ReportRoundStart({.simulation = true, .delay = 3});
        for (const int score : c.scores) {
            AdvanceClock(ms);
            ReportRoundProgress({.simulation = true, .score = score, .boosts = 1, .delay = 3});
        }
        AdvanceClock(ms);
        ReportRoundEnd(
            {.simulation = true, .score = c.scores.empty() ? 0 : c.scores.back(), .bestTrick = 2, .delay = 3},
            RoundEnding::crash);
        ReportRoundCut(); // nothing under way: nothing more
        ASSERT_EQ(seen.started.size(), 1u);
        EXPECT_EQ(seen.started[0].startNs, 500 * ms);
        ASSERT_EQ(seen.ended.size(), 1u);
        const RoundReport& round = seen.ended[0];
        EXPECT_EQ(round.reachedNs, c.reachedMs * ms) << ::testing::PrintToString(c.scores);
        EXPECT_EQ(round.startNs, 500 * ms);
        EXPECT_EQ(round.endNs, (501 + static_cast<int64_t>(c.scores.size())) * ms);
        EXPECT_EQ(round.ending, RoundEnding::crash);
        EXPECT_EQ(round.bestTrick, 2) << "the end's word is the game's last";
        EXPECT_TRUE(round.simulation);
        EXPECT_EQ(round.delay, 3);
    }
}

TEST(RoundReport, ARunThatEndsInARoundReportsItCutOffThenWithItsLastWord) {
    HostServices nothing;
    RoundsSeen seen;
    PcSetup setup;
    setup.untilNs = 2000 * ms;
    Machine state;
    PoweredPc machine(state, nothing, seen, setup);
    const int status = RunOnPc([] {
        AdvanceClock(300 * ms);
        ReportRoundStart({});
        for (int score = 1;; ++score) { // a ride that goes on past the run's end
            AdvanceClock(100 * ms);
            ReportRoundProgress({.score = score / 5, .bestTrick = 1, .boosts = score});
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.ended.size(), 1u);
    const RoundReport& round = seen.ended[0];
    EXPECT_EQ(round.ending, RoundEnding::cut);
    EXPECT_EQ(round.endNs, 2000 * ms);
    EXPECT_EQ(round.score, 3); // the 16th frame's, the last before the end
    EXPECT_EQ(round.boosts, 16);
    EXPECT_EQ(round.reachedNs, 1500 * ms) << "3 since the 15th frame, at 1800 ms";
}

} // namespace
