// The machine goes with the run: after RunProgram nothing of the PC points
// at what the run owned, and the kit works alone again.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_timing.h"
#include "pc/clock.h"
#include "pc/pc_state.h"
#include "program/program.h"

namespace {

void drawAndEnd() {
    SetMode800x600();
    DrawLine(0, 15, 0, 0, 799, 599);
}

TEST(PcTeardown, AKitCallAfterTheRunTouchesNothingTheRunOwned) {
    ASSERT_EQ(RunProgram({"--headless", "--until", "100"}, {drawAndEnd, "none.sco", ""}), 0);
    EXPECT_EQ(pc.host, nullptr);
    EXPECT_EQ(pc.observer, nullptr);
    EXPECT_EQ(kitTiming.workDone, nullptr);
    EXPECT_EQ(kitTiming.waitRetraces, nullptr);
    // The run's host, observers and files are gone: the mode set would tell
    // them (a use after free, before the machine was taken down).
    SetMode800x600();
    DrawLine(0, 15, 0, 599, 799, 0);
    KitWaitRetraces(2);
    EXPECT_EQ(NowNs(), 0) << "the kit's work takes no time without a machine";
}

} // namespace
