// --verify answers with the game's own report of each round: no key changes
// a fact it does not change in the game (a comma included), every way a
// round ends is told, the same ride hashes alike wherever it starts, and a
// run the game itself stops with an error is refused with that error (but
// not one whose machine failed under it: that is the verifier's failure).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host_interface/pc_keys.h"
#include "pc/run_time_error.h"
#include "program/program.h"
#include "run_format/key_names.h"
#include "run_format/verified_run.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/test_machine.h"

namespace {

class VerifiedFacts : public ScratchFolder {
protected:
    // The run's answer, read back with the codec the board uses.
    VerifiedRun verify(const std::string& runText) {
        writeBytes("v.run", runText);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        status = RunGameForTest({"--verify", "v.run"});
        said = ::testing::internal::GetCapturedStderr();
        const std::string json = ::testing::internal::GetCapturedStdout();
        VerifiedRun run;
        std::string error;
        if (status == 0) {
            EXPECT_TRUE(ReadVerifiedRunJson(json, run, error)) << error << "\n" << json;
        }
        return run;
    }
    int status = 0;
    std::string said; // standard error
};

// Every key of the PC keyboard: its own keys, the characters it types and Ctrl with a letter.
std::vector<KeyText> everyPcKey() {
    std::vector<KeyText> keys;
    for (int k = 0; k < pcKeyCount; ++k) keys.push_back(KeyTextOf(static_cast<PcKey>(k)));
    for (int c = 0; c < 128; ++c)
        if (const auto typed = TypedKeyText(static_cast<char>(c))) keys.push_back(*typed);
    for (char letter = 'a'; letter <= 'z'; ++letter) keys.push_back(*CtrlLetterKeyText(letter, false));
    return keys;
}

bool isRideKey(const KeyText& key) {
    return key == " " || key == "b" || key == "B" || key == "~" || key == KeyText(1, '\x1b');
}

// A round of Simulation with a front flip landed (best trick 1, score 69) and
// a crash, and a key pressed at 2500 ms, riding to the first ramp, and at
// 3600 ms, spinning in the air above it.
std::string simulationRound(const std::string& key) {
    const std::string pressed = key.empty() ? "" : "2500 " + key + "\n";
    return "clock 2000\n400 down\n500 enter\n" + pressed + "3179.495 space\n3196.495 space\n3213.495 space\n" +
           (key.empty() ? "" : "3600 " + key + "\n") +
           "7029.800 b\n7063.800 b\n7097.800 b\n7131.800 b\n7165.800 b\n17436 x\n17936 enter\nend 18100\n";
}

TEST_F(VerifiedFacts, AKeyThatIsNoRideKeyChangesNothingOnTheGroundOrInTheAir) {
    const VerifiedRun plain = verify(simulationRound(""));
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(plain.rounds.size(), 1u);
    EXPECT_EQ(plain.rounds[0].bestTrick, 1);
    EXPECT_EQ(plain.rounds[0].score, 69);
    int pressed = 0;
    for (const KeyText& key : everyPcKey()) {
        if (isRideKey(key)) continue;
        ++pressed;
        const std::string name = KeyScriptName(key);
        const VerifiedRun run = verify(simulationRound(name));
        ASSERT_EQ(status, 0) << name << ": " << said;
        EXPECT_EQ(run, plain) << "key " << name << ": " << VerifiedRunJson(run);
    }
    EXPECT_GT(pressed, 130) << "the table holds the keyboard";
}

TEST_F(VerifiedFacts, ACommaOnTheGroundIsAFullStopThere) {
    const VerifiedRun comma = verify("clock 1000\n300 enter\n4000 ,\n6520 space\n15000 x\n15500 x\nend 20000\n");
    ASSERT_EQ(status, 0) << said;
    const VerifiedRun fullStop = verify("clock 1000\n300 enter\n4000 .\n6520 space\n15000 x\n15500 x\nend 20000\n");
    EXPECT_EQ(comma, fullStop) << VerifiedRunJson(comma) << VerifiedRunJson(fullStop);
    ASSERT_EQ(comma.rounds.size(), 1u);
    EXPECT_EQ(comma.rounds[0].bestTrick, 0);
    EXPECT_EQ(comma.rounds[0].score, 40);
}

TEST_F(VerifiedFacts, EveryRoundIsToldWithHowItEnded) {
    const std::string& fresh = shippedRecords();
    struct Case {
        const char* what;
        std::string run;
        std::vector<RoundEnding> endings;
        bool endsTheRun; // the last round ends where the run does
        bool saved;      // the records changed
    };
    const std::string crash = "clock 1000\n300 enter\n6520 space\n15000 x\n15500 x\n";
    const Case cases[] = {
        {"a crash", crash + "end 20000\n", {RoundEnding::crash}, false, true},
        {"Esc in the ride", "clock 1000\n300 enter\n6600 esc\nend 12000\n", {RoundEnding::esc}, true, false},
        {"the run's end in the ride", "clock 1000\n300 enter\nend 5000\n", {RoundEnding::cut}, true, false},
        {"a crash, then the end in the next ride",
         crash + "17000 enter\nend 30000\n",
         {RoundEnding::crash, RoundEnding::cut},
         true,
         true},
        {"Esc on the title", "clock 1000\n300 esc\nend 5000\n", {}, false, false},
    };
    for (const Case& c : cases) {
        const VerifiedRun run = verify(c.run);
        ASSERT_EQ(status, 0) << c.what << ": " << said;
        std::vector<RoundEnding> endings;
        for (const VerifiedRound& round : run.rounds) endings.push_back(round.ending);
        EXPECT_EQ(endings, c.endings) << c.what;
        if (!run.rounds.empty()) {
            EXPECT_EQ(run.rounds.back().endNs == run.endNs, c.endsTheRun) << c.what;
        }
        EXPECT_EQ(run.records != fresh, c.saved) << c.what;
    }
}

TEST_F(VerifiedFacts, TheSameRideHashesAlikeAfterOtherRoundsAndAtOtherTimes) {
    // Enter on a refresh (every 50/3 ms), Esc 100.5 refreshes later, on the
    // first ramp, whose height is the same in every ride.
    const VerifiedRun first = verify("clock 1000\n300 enter\n1975 esc\nend 9000\n");
    ASSERT_EQ(status, 0) << said;
    // The same after a round, from another refresh.
    const VerifiedRun later = verify("clock 1000\n300 enter\n6520 space\n15000 x\n15500 x\n17000 enter\n"
                                     "18675 esc\nend 30000\n");
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(first.rounds.size(), 1u);
    ASSERT_EQ(later.rounds.size(), 2u);
    EXPECT_NE(first.rounds[0].startNs, later.rounds[1].startNs);
    EXPECT_EQ(first.rounds[0].ride, later.rounds[1].ride);
    // A frame more is another ride.
    const VerifiedRun longer = verify("clock 1000\n300 enter\n1992 esc\nend 9000\n");
    ASSERT_EQ(longer.rounds.size(), 1u);
    EXPECT_NE(longer.rounds[0].ride, first.rounds[0].ride);
}

TEST_F(VerifiedFacts, TheFinalScoreIsReachedWhenItWasFirstHad) {
    // 40 from the first landing at 3613 ms, kept to the crash at 7787.
    const VerifiedRun run = verify("clock 1000\n300 enter\n6520 space\n15000 x\n15500 x\nend 20000\n");
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(run.rounds.size(), 1u);
    const VerifiedRound& round = run.rounds[0];
    EXPECT_EQ(round.score, 40);
    EXPECT_GT(round.startNs + round.reachedNs, 3'500'000'000);
    EXPECT_LT(round.startNs + round.reachedNs, 3'700'000'000);
    EXPECT_GT(round.endNs, 7'700'000'000);
}

TEST_F(VerifiedFacts, ARunTheGameStopsWithItsErrorIsRefusedWithIt) {
    // Records that do not read: the game's own "Input past end of file".
    verify("records YWJjDQo=\n300 enter\nend 2000\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said, "farrowick: the game stopped with an error: Input past end of file\n");
}

TEST_F(VerifiedFacts, OnlyTheGamesOwnErrorIsARefusalAndAFailureOfTheMachineIsNot) {
    writeBytes("v.run", "300 enter\nend 2000\n");
    struct Case {
        void (*main)();
        int status;
        const char* said;
    };
    const Case cases[] = {
        {[] {}, 0, ""},
        {[] { RunTimeError("Disk full", "writeScoreFile"); }, 2,
         "farrowick: the game stopped with an error: Disk full\n"},
        {[] { throw std::runtime_error("out of memory"); }, 1, "farrowick: the verification failed: out of memory\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram({"--verify", "v.run"}, {c.main, nullptr, {}}), c.status) << c.said;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        const std::string json = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(json.empty(), c.status != 0) << json;
    }
}

} // namespace
