// The emulated clock: refresh boundaries, scan-outs after the operation that
// passed them, timer ticks, the time of day and the queued speaker tones.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "pc/clock.h"
#include "run_format/key_text.h"
#include "pc/timer.h"
#include "pc/speaker.h"
#include "pc/random.h"
#include "pc/machine_profile.h"
#include "pc/machine.h"
#include "host_interface/realtime_sync.h"
#include "support/test_machine.h"

namespace {

// Steps the emulated clock by exact nanoseconds and checks what falls due on the way: refreshes,
// keys, timer ticks, tones and the end of the program. Time moves only through calls such as
// AdvanceClock and AdvanceToRefresh, or through operations that cost time, and ResetMachineForTest
// starts it anew for each test. The later tests cover real-time pacing and the random numbers; the
// pacing test passes its times in as plain numbers.
class Clock : public ::testing::Test {
protected:
    void SetUp() override { ResetMachineForTest(); }
};

TEST_F(Clock, RefreshesComeAtSixtyHertzRoundedDown) {
    AdvanceClock(16'666'665);
    EXPECT_EQ(RefreshesPassedForTest(), 0);
    AdvanceClock(1); // refresh 1 at 16 666 666 ns
    EXPECT_EQ(RefreshesPassedForTest(), 1);
    AdvanceToRefresh(1); // from exactly a refresh on to the next one
    EXPECT_EQ(NowNs(), 33'333'333);
    AdvanceClock(1);
    // Refresh 2 has just passed, so three more lead to refresh 5, at 5 * 10^9 / 60 ns rounded
    // down.
    AdvanceToRefresh(3);
    EXPECT_EQ(NowNs(), 83'333'333);
    EXPECT_EQ(RefreshesPassedForTest(), 5);
    AdvanceToRefresh(0);
    EXPECT_EQ(NowNs(), 83'333'333);
    // Refresh 60 falls on the full second exactly: each boundary is worked out from its number, so
    // the rounding doesn't add up.
    AdvanceClock(1'000'000'000 - 83'333'333);
    EXPECT_EQ(RefreshesPassedForTest(), 60);
}

TEST_F(Clock, KeysEnterAtTheRefreshesTheyWaitedForEvenWhenOneOperationPassesMany) {
    ScheduleKeyForTest(0, "a");
    ScheduleKeyForTest(10, "b");
    // This time is exactly refresh 1 at 16,666,666 ns, so the key still makes it; the next key is
    // one nanosecond later and has to wait for refresh 2.
    ScheduleKeyForTest(16.666666, "c");
    ScheduleKeyForTest(16.666667, "d");
    ScheduleKeyForTest(70, "e");
    AdvanceClock(10'000'000);
    EXPECT_TRUE(KeysWaitingForTest().empty()) << "no refresh passed yet";
    AdvanceClock(40'000'000); // one operation passes refreshes 1 and 2
    EXPECT_EQ(KeysWaitingForTest(), (std::vector<KeyText>{"a", "b", "c", "d"}));
    EXPECT_EQ(LogLinesForTest(),
              (std::vector<std::string>{"16.666 key a", "16.666 key b", "16.666 key c",
                                        "33.333 key d"}));
    // The clock stands at 50 ms. Key e, due at 70 ms, misses the refresh at 66.666 ms and enters
    // at the next one.
    AdvanceToRefresh(2);
    EXPECT_EQ(LogLinesForTest().back(), "83.333 key e");
}

TEST_F(Clock, TimerTicksAndTimeOfDay) {
    SetTimeOfDayForTest(86399.5);
    EXPECT_EQ(TimerTicksSinceStart(), 0);
    AdvanceClock(54'945'054); // tick 1 at 10^10 / 182 ns rounded down
    EXPECT_EQ(TimerTicksSinceStart(), 1);
    AdvanceClock(1'000'000'000 - 54'945'054);
    // One second holds 18.2 ticks, and only full ticks count.
    EXPECT_EQ(TimerTicksSinceStart(), 18);
    EXPECT_NEAR(TimeOfDaySeconds(), 0.5, 1e-9) << "midnight wraps";
    AdvanceClock(9'000'000'000);
    // Unlike TimerTicksSinceStart, this look costs the machine time, as the next check shows.
    EXPECT_EQ(TimerTicks(), 182);
    EXPECT_EQ(NowNs(), 10'000'000'000 + profile::portWrite) << "a look at the timer takes time";
}

TEST_F(Clock, ATonesWaitsOnlyForTheToneBeforeIt) {
    AdvanceClock(1'000'000);
    SpeakerTone(300, 1);
    EXPECT_EQ(NowNs(), 1'000'000) << "the first tone returns at once";
    SpeakerTone(300, 1);
    EXPECT_EQ(NowNs(), 1'000'000 + 54'945'054) << "the second waits out the first";
    // The second tone began at 55,945,054 ns and lasts one tick, so it is over long before these
    // 200 ms are.
    AdvanceClock(200'000'000);
    SpeakerTone(440, 3);
    EXPECT_EQ(NowNs(), 255'945'054) << "the queue had run dry";
    // Even a tone of no ticks waits for the one before it, here the three ticks of 440, or
    // 164,835,164 ns.
    SpeakerTone(0, 0);
    EXPECT_EQ(NowNs(), 255'945'054 + 164'835'164);
    SpeakerTone(500, 2);
    EXPECT_EQ(NowNs(), 255'945'054 + 164'835'164) << "a tone of no ticks ends at once";
    const auto log = LogLinesForTest();
    EXPECT_EQ(log, (std::vector<std::string>{"1.000 tone 300 1", "55.945 tone 300 1",
                                             "255.945 tone 440 3", "420.780 tone 0 0",
                                             "420.780 tone 500 2"}));
}

TEST_F(Clock, UntilEndsTheProgramWhenTheClockReachesIt) {
    SetUntilForTest(100);
    // -1 means that the function returned without ending the program; an end gives the exit
    // status, here 0.
    EXPECT_EQ(RunUntilEndForTest([] { AdvanceClock(99'999'999); }), -1);
    EXPECT_EQ(RunUntilEndForTest([] { AdvanceClock(1); }), 0);
}

// A watched replay's machine finishes what the game does at the end's very
// time (a round's end reported then), and ends at its next step, not past it.
TEST_F(Clock, FinishingTheLastMomentEndsTheProgramAtTheStepAfterTheEnd) {
    pc().finishTheLastMoment = true;
    SetUntilForTest(100);
    EXPECT_EQ(RunUntilEndForTest([] { AdvanceClock(100'000'000); }), -1);
    EXPECT_EQ(RunUntilEndForTest([] { AdvanceClock(5); }), 0);
    EXPECT_EQ(NowNs(), 100'000'000);
}

TEST(RealtimeSync, SleepsWhenAheadAndReanchorsAfterAStall) {
    RealtimeSync sync;
    EXPECT_EQ(SleepNeeded(sync, 1'000, 5'000'000'000), 0) << "the first call anchors";
    // The machine has moved 16 ms since the anchor and the host only 10 ms, so 6 ms are left to
    // sleep.
    EXPECT_EQ(SleepNeeded(sync, 16'001'000, 5'010'000'000), 6'000'000);
    EXPECT_EQ(SleepNeeded(sync, 32'001'000, 5'200'000'000), 0) << "behind, catching up";
    // Still measured from the first anchor: 48 ms of machine time against 30 ms of host time. Had
    // the short lag before moved the anchor, the result would be different.
    EXPECT_EQ(SleepNeeded(sync, 48'001'000, 5'030'000'000), 18'000'000) << "not re-anchored";
    // A stall of a second: the machine goes on from now instead of racing.
    EXPECT_EQ(SleepNeeded(sync, 64'001'000, 6'100'000'000), 0);
    // The stall set a new anchor at the previous call, so the 16 ms the machine has moved since
    // then are slept in full.
    EXPECT_EQ(SleepNeeded(sync, 80'001'000, 6'100'000'000), 16'000'000);
}

TEST(Random, SeededSequencesRepeatAndStayInTheUnitInterval) {
    ResetMachineForTest();
    SeedRandom(12345);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(RandomUnit());
    SeedRandom(12345);
    for (double v : first) {
        EXPECT_EQ(RandomUnit(), v);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    SeedRandom(12346);
    EXPECT_NE(RandomUnit(), first[0]);
    double sum = 0;
    for (double v : first) sum += v;
    // The mean of 1000 even draws strays by about 0.009, so a tolerance of 0.05 leaves ample room.
    EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

TEST(MillisecondsText, WritesWhatPrintfWrites) {
    const auto printfText = [](int64_t ns) {
        char text[48];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e6);
        return std::string(text);
    };
    // Each whole microsecond with the nanoseconds around its rounding edge,
    // at the start, where a carry reaches the milliseconds, two hours in, and
    // at the edge of the whole-number path.
    const int64_t micros[] = {0, 1, 999, 1000, 999'999, 1'000'000, 123'456'789, 7'200'000'000,
                              (int64_t{1} << 50) / 1000 - 1, (int64_t{1} << 50) / 1000, (int64_t{1} << 53) / 1000};
    for (const int64_t us : micros) {
        for (const int64_t ns : {0, 1, 499, 500, 501, 999}) {
            const int64_t at = us * 1000 + ns;
            EXPECT_EQ(MillisecondsText(at), printfText(at)) << at;
        }
    }
    std::mt19937_64 times(11);
    for (int i = 0; i < 100000; ++i) {
        const int64_t at = static_cast<int64_t>(times() % (int64_t{1} << 44));
        ASSERT_EQ(MillisecondsText(at), printfText(at)) << at;
    }
}

} // namespace
