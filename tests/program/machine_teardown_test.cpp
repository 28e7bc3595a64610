// The machine goes with the run: after RunProgram nothing on the thread
// points at the machine, its host or its observer, which the run owned.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_timing.h"
#include "pc/machine.h"
#include "program/program.h"

namespace {

void drawAndEnd() {
    SetMode800x600();
    DrawLine(0, 15, 0, 0, 799, 599);
}

TEST(PcTeardown, NothingOnTheThreadPointsAtWhatTheRunOwned) {
    ASSERT_EQ(RunProgram({"--headless", "--until", "100"}, {drawAndEnd, "none.sco", ""}), 0);
    EXPECT_EQ(running.machine, nullptr);
    EXPECT_EQ(running.host, nullptr);
    EXPECT_EQ(running.observer, nullptr);
    EXPECT_EQ(currentCard.video, nullptr);
    EXPECT_EQ(currentCard.clock, nullptr);
}

} // namespace
