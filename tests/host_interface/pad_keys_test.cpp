// Game controllers typing the ride's keys, held buttons repeating like held keys.
#include "host_interface/pad_keys.h"

#include <gtest/gtest.h>

namespace {

using Keys = std::vector<KeyText>;

// An arrow key is two characters, a null and then a letter, so it is spelled out character by
// character: a literal read as a C string would end at the null.
const KeyText up{'\0', 'H'};
const KeyText down{'\0', 'P'};

TEST(GamepadKeys, EachControlTypesTheKeyItStandsFor) {
    const std::pair<PadInput, KeyText> cases[] = {
        {PadInput::south, " "},         {PadInput::rightTrigger, " "}, {PadInput::east, "b"},
        {PadInput::leftTrigger, "b"},   {PadInput::dpadUp, up},        {PadInput::dpadDown, down},
        {PadInput::start, "\r"},        {PadInput::back, "\x1b"},
    };
    // A fresh pad for each control, so no key held by one case reaches the next. The release comes
    // 50 ms after the press, long before repeats begin, and types nothing itself: one key in all.
    for (const auto& [input, key] : cases) {
        PadKeyRepeat pad;
        Keys keys;
        ChangePadInput(pad, input, true, 100, keys);
        ChangePadInput(pad, input, false, 150, keys);
        EXPECT_EQ(keys, Keys{key}) << static_cast<int>(input);
    }
}

TEST(GamepadKeys, HeldButtonRepeatsAfterHalfASecondThenEvery33Ms) {
    PadKeyRepeat pad;
    Keys keys;
    ChangePadInput(pad, PadInput::south, true, 1000, keys);
    EXPECT_EQ(keys.size(), 1u);
    // The press at 1000 types the first key; repeats fall due at 1500, 1533, 1566, 1599, 1632,
    // 1665 and 1698. The call at 1700 catches up the last four at once, making 8.
    const std::pair<uint64_t, size_t> keysTypedBy[] = {
        {1499, 1}, {1500, 2}, {1532, 2}, {1533, 3}, {1566, 4}, {1700, 8},
    };
    for (const auto& [now, total] : keysTypedBy) {
        RepeatHeldPadKeys(pad, now, keys);
        EXPECT_EQ(keys.size(), total) << "at " << now;
    }
    ChangePadInput(pad, PadInput::south, false, 1710, keys);
    // The next repeat was due at 1731, after the release at 1710, so even a much later call adds
    // nothing.
    RepeatHeldPadKeys(pad, 5000, keys);
    EXPECT_EQ(keys, Keys(8, " "));
}

TEST(GamepadKeys, ButtonAndTriggerOfOneKeyCountAsOneHeldKey) {
    PadKeyRepeat pad;
    Keys keys;
    ChangePadInput(pad, PadInput::south, true, 0, keys);
    ChangePadInput(pad, PadInput::rightTrigger, true, 200, keys); // gas already held: no second press
    ChangePadInput(pad, PadInput::south, false, 300, keys);       // the trigger still holds it
    // The repeat at 500 counts from the first press at 0. Had the trigger's press at 200 started
    // the delay anew, it would come at 700.
    RepeatHeldPadKeys(pad, 500, keys);
    EXPECT_EQ(keys, (Keys{" ", " "}));
    // Brake pressed meanwhile repeats on its own schedule.
    ChangePadInput(pad, PadInput::east, true, 410, keys);
    RepeatHeldPadKeys(pad, 910, keys);
    EXPECT_EQ(keys.size(), 2u + 1 + 12 + 1); // gas at 533..896, brake at 910
    EXPECT_EQ(keys.back(), "b");
}

TEST(GamepadKeys, StalledHostGetsNoMoreThanABufferfulOfRepeats) {
    PadKeyRepeat pad;
    Keys keys;
    ChangePadInput(pad, PadInput::dpadDown, true, 0, keys);
    // At one per 33 ms, a minute's hold owes 1804 repeats; the cap cuts them to
    // padMostRepeatsAtOnce.
    RepeatHeldPadKeys(pad, 60'000, keys);
    EXPECT_EQ(keys.size(), 1u + padMostRepeatsAtOnce);
    RepeatHeldPadKeys(pad, 60'032, keys);
    EXPECT_EQ(keys.size(), 1u + padMostRepeatsAtOnce);
    // What the cap cut off is dropped, not owed: the next repeat comes 33 ms after the capped
    // call.
    RepeatHeldPadKeys(pad, 60'033, keys);
    EXPECT_EQ(keys.size(), 2u + padMostRepeatsAtOnce);
}

} // namespace
