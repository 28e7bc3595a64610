// Game controllers as a second keyboard: the buttons type the keys of the
// ride and the menu, and a held button repeats like a held key. Controllers
// may come and go at any time.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host_interface/pad_keys.h"

// A trigger counts as pressed past half its travel.
bool TriggerIsPressed(int16_t axisValue);

// The controllers attached now, each with its held controls: the window's.
struct OpenPad {
    SDL_GameController* controller = nullptr;
    PadKeyRepeat repeat;
};
struct GamepadState {
    std::map<SDL_JoystickID, OpenPad> open;
};

// The SDL side. Opening lets controllers attach through their device events.
void OpenGamepads();
void CloseGamepads(GamepadState& gamepads);
// True when the event was a controller's (attach, detach, button, trigger).
bool HandleGamepadEvent(GamepadState& gamepads, const SDL_Event& event, uint64_t nowMs, std::vector<KeyText>& keys);
void RepeatGamepadKeys(GamepadState& gamepads, uint64_t nowMs, std::vector<KeyText>& keys);
int OpenGamepadCount(const GamepadState& gamepads);
