// Game controller buttons turned into keys, with a keyboard's repeat.
#include "hosts/sdl/gamepad.h"

namespace {

// Opens a controller and files it under its instance ID. The device-added event carries a device
// index, while the later events carry the instance ID, so the one is turned into the other here.
// Joysticks that SDL does not know as game controllers are passed over.
void attach(GamepadState& gamepads, int deviceIndex) {
    auto& openPads = gamepads.open;
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || openPads.count(id) != 0) return; // already attached at start
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    openPads[id] = OpenPad{controller, {}};
}

// An ID that is not open is ignored. Erasing the entry drops its repeat state too, so a button
// held while the controller is unplugged stops repeating.
void detach(GamepadState& gamepads, SDL_JoystickID id) {
    auto& openPads = gamepads.open;
    auto it = openPads.find(id);
    if (it == openPads.end()) return;
    SDL_GameControllerClose(it->second.controller);
    openPads.erase(it);
}

// For a button not listed here, input stays as it was and the result is false.
bool buttonInput(uint8_t button, PadInput& input) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: input = PadInput::south; return true;
    case SDL_CONTROLLER_BUTTON_B: input = PadInput::east; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: input = PadInput::dpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: input = PadInput::dpadDown; return true;
    case SDL_CONTROLLER_BUTTON_START: input = PadInput::start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: input = PadInput::back; return true;
    default: return false;
    }
}

} // namespace

// The axis goes up to 32767, so 16383 still counts as released and 16384 as pressed.
bool TriggerIsPressed(int16_t axisValue) { return axisValue > SDL_JOYSTICK_AXIS_MAX / 2; }

void OpenGamepads() {
    // Controllers present now announce themselves with device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_Log("No game controllers: %s", SDL_GetError());
    }
}

// Controllers are closed while their subsystem still runs. It is shut down only if it was started,
// so a failed OpenGamepads needs no special case.
void CloseGamepads(GamepadState& gamepads) {
    for (auto& [id, pad] : gamepads.open) SDL_GameControllerClose(pad.controller);
    gamepads = {};
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Events from a controller that is not open, or from a button without a key, also return true:
// they are still a controller's events, though they type nothing.
bool HandleGamepadEvent(GamepadState& gamepads, const SDL_Event& event, uint64_t nowMs, std::vector<KeyText>& keys) {
    auto& openPads = gamepads.open;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: attach(gamepads, event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: detach(gamepads, event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto it = openPads.find(event.cbutton.which);
        PadInput input{};
        if (it != openPads.end() && buttonInput(event.cbutton.button, input)) {
            ChangePadInput(it->second.repeat, input, event.cbutton.state == SDL_PRESSED, nowMs, keys);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = openPads.find(event.caxis.which);
        if (it == openPads.end()) return true;
        // A moving trigger sends many axis events, so the same pressed state can be passed on
        // several times in a row.
        const bool pressed = TriggerIsPressed(event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            ChangePadInput(it->second.repeat, PadInput::rightTrigger, pressed, nowMs, keys);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
            ChangePadInput(it->second.repeat, PadInput::leftTrigger, pressed, nowMs, keys);
        }
        return true;
    }
    default: return false;
    }
}

// A held button sends no further events, so this has to be called regularly, with nowMs from the
// same clock as HandleGamepadEvent's.
void RepeatGamepadKeys(GamepadState& gamepads, uint64_t nowMs, std::vector<KeyText>& keys) {
    for (auto& [id, pad] : gamepads.open) RepeatHeldPadKeys(pad.repeat, nowMs, keys);
}

int OpenGamepadCount(const GamepadState& gamepads) { return static_cast<int>(gamepads.open.size()); }
