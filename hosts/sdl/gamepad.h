// Game controllers as a second keyboard: the buttons type the keys of the
// ride and the menu, and a held button repeats like a held key. Controllers
// may come and go at any time.
#pragma once

#include <SDL.h>

#include <array>
#include <map>
#include <cstdint>
#include <vector>

#include "host/key_text.h"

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

// A trigger counts as pressed past half its travel.
bool TriggerIsPressed(int16_t axisValue);

// The controllers attached now, each with its held controls.
struct OpenPad {
    SDL_GameController* controller = nullptr;
    PadKeyRepeat repeat;
};
struct GamepadState {
    std::map<SDL_JoystickID, OpenPad> open;
};
extern GamepadState gamepads;

// The SDL side. Opening lets controllers attach through their device events.
void OpenGamepads();
void CloseGamepads();
// True when the event was a controller's (attach, detach, button, trigger).
bool HandleGamepadEvent(const SDL_Event& event, uint64_t nowMs, std::vector<KeyText>& keys);
void RepeatGamepadKeys(uint64_t nowMs, std::vector<KeyText>& keys);
int OpenGamepadCount();
