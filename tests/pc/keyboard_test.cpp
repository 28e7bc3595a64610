// The keyboard: the 15-key buffer, extended keys, the cost of a look, and the
// wait for a key that ends a headless program when no key is left to come.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine_profile.h"
#include "support/test_machine.h"

namespace {

// Presses keys directly or schedules them on the clock, then reads them back and checks their
// order, the log and the time spent. Pressed keys wait in a buffer until ReadKey or WaitForKey
// takes them. WaitForKey also lets the clock run on to keys still scheduled.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { ResetMachineForTest(); }
};

TEST_F(Keyboard, HoldsFifteenKeysInOrderAndDropsTheSixteenth) {
    const std::string keys = "abcdefghijklmnop";
    for (char c : keys) PressKeyForTest(std::string(1, c));
    EXPECT_EQ(KeysWaitingForTest().size(), 15u);
    EXPECT_EQ(LogLinesForTest().size(), 15u) << "a dropped key never reached the game";
    for (char c : keys.substr(0, 15)) EXPECT_EQ(ReadKey(), std::string(1, c));
    EXPECT_EQ(ReadKey(), "");
    // The sixteenth read found nothing but cost as much as the others.
    EXPECT_EQ(NowNs(), 16 * profile::keyRead);
}

TEST_F(Keyboard, ExtendedKeysAreCharacterZeroAndTheScanCode) {
    // Built from two characters, because a string literal would end at the leading zero.
    PressKeyForTest({'\0', 'H'});
    PressKeyForTest("\r");
    EXPECT_TRUE(KeyWaiting());
    const KeyText up = ReadKey();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], '\0');
    EXPECT_EQ(up[1], 72);
    EXPECT_EQ(ReadKey(), "\r");
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(LogLinesForTest(), (std::vector<std::string>{"0.000 key up", "0.000 key enter"}));
}

TEST_F(Keyboard, WaitForKeyTakesTheNextScriptedKeyWhenItComes) {
    ScheduleKeyForTest(100, "x");
    EXPECT_EQ(WaitForKey(), "x");
    EXPECT_GE(NowNs(), 100'000'000);
    // A key enters only at a refresh, so the wait may last up to one refresh longer, plus the read
    // itself.
    EXPECT_LT(NowNs(), 100'000'000 + 16'666'667 + profile::keyRead);
    EXPECT_EQ(LogLinesForTest(), (std::vector<std::string>{"100.000 key x"}));
}

TEST_F(Keyboard, WaitForKeyEndsTheProgramWhenNoKeyIsLeftToCome) {
    PressKeyForTest("y");
    // The key is already in the buffer, so the wait returns and the program goes on, hence -1.
    EXPECT_EQ(RunUntilEndForTest([] { EXPECT_EQ(WaitForKey(), "y"); }), -1);
    EXPECT_EQ(RunUntilEndForTest([] { WaitForKey(); }), 0);
}

} // namespace
