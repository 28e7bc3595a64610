// Controller buttons turned into keys, with a keyboard's repeat.
#include "host_interface/pad_keys.h"

namespace {

// The keys, numbered as the entries of PadKeyRepeat::nextRepeatMs.
enum PadKey { gasKey, brakeKey, upKey, downKey, enterKey, escKey };

KeyText padKeyText(int padKey) {
    switch (padKey) {
    case gasKey: return " ";
    case brakeKey: return "b";
    case upKey: return keyTextUp;
    case downKey: return keyTextDown;
    case enterKey: return KeyText(1, keyEnter);
    default: return KeyText(1, keyEsc);
    }
}

// The key a control types: gas and brake each have a button and a trigger.
int padKeyOf(PadInput input) {
    switch (input) {
    case PadInput::south:
    case PadInput::rightTrigger: return gasKey;
    case PadInput::east:
    case PadInput::leftTrigger: return brakeKey;
    case PadInput::dpadUp: return upKey;
    case PadInput::dpadDown: return downKey;
    case PadInput::start: return enterKey;
    case PadInput::back: return escKey;
    }
    return escKey;
}

bool padKeyHeld(const PadKeyRepeat& pad, int padKey) {
    for (int i = 0; i < padInputCount; ++i) {
        if (pad.down[i] && padKeyOf(static_cast<PadInput>(i)) == padKey) return true;
    }
    return false;
}

} // namespace

void ChangePadInput(PadKeyRepeat& pad, PadInput input, bool down, uint64_t nowMs, std::vector<KeyText>& keys) {
    const int padKey = padKeyOf(input);
    const bool wasHeld = padKeyHeld(pad, padKey);
    pad.down[static_cast<int>(input)] = down;
    if (!wasHeld && down) {
        keys.push_back(padKeyText(padKey));
        pad.nextRepeatMs[padKey] = nowMs + padRepeatDelayMs;
    }
}

void RepeatHeldPadKeys(PadKeyRepeat& pad, uint64_t nowMs, std::vector<KeyText>& keys) {
    for (int padKey = 0; padKey < padKeyCount; ++padKey) {
        if (!padKeyHeld(pad, padKey)) continue;
        uint64_t& next = pad.nextRepeatMs[padKey];
        int typed = 0;
        while (next <= nowMs && typed < padMostRepeatsAtOnce) {
            keys.push_back(padKeyText(padKey));
            next += padRepeatPeriodMs;
            ++typed;
        }
        if (next <= nowMs) next = nowMs + padRepeatPeriodMs; // a stall: skip what was missed
    }
}
