// Game controllers as a second keyboard, whatever the host reads them with:
// the buttons type the keys of the ride and the menu, and a held button
// repeats like a held key.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "run_format/key_text.h"

// The controls that stand for keys.
enum class PadInput { south, east, rightTrigger, leftTrigger, dpadUp, dpadDown, start, back };
inline constexpr int padInputCount = 8;

// The keys they type: gas (space), brake ("b"), up, down, Enter, Esc.
inline constexpr int padKeyCount = 6;

// The usual keyboard repeat: the first after half a second, then 30 a second.
inline constexpr uint64_t padRepeatDelayMs = 500;
inline constexpr uint64_t padRepeatPeriodMs = 33;
// Never more repeats at once than the BIOS buffer holds, so a stalled host
// does not flood the game when it wakes.
inline constexpr int padMostRepeatsAtOnce = 15;

// One controller's held controls and the times of the keys' next repeats.
struct PadKeyRepeat {
    std::array<bool, padInputCount> down{};
    std::array<uint64_t, padKeyCount> nextRepeatMs{};
};

// A control went down or up at nowMs (host milliseconds): a key whose first
// control goes down is typed into keys.
void ChangePadInput(PadKeyRepeat& pad, PadInput input, bool down, uint64_t nowMs, std::vector<KeyText>& keys);

// Types the repeats of held keys that are due by nowMs.
void RepeatHeldPadKeys(PadKeyRepeat& pad, uint64_t nowMs, std::vector<KeyText>& keys);
