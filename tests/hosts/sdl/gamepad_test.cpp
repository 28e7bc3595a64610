// Game controllers typing the ride's keys, held buttons repeating like held keys.
#include "hosts/sdl/gamepad.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/sdl/window.h"
#include "support/scoped_env.h"

namespace {

SdlWindow testWindow; // the one window of the tests, opened and closed by each

using Keys = std::vector<KeyText>;

const KeyText up{'\0', 'H'};
const KeyText down{'\0', 'P'};

// Full travel is 32767, so 16384 is the first value past half. Negative values count as not
// pressed.
TEST(GamepadKeys, TriggerCountsPastHalfItsTravel) {
    EXPECT_FALSE(TriggerIsPressed(0));
    EXPECT_FALSE(TriggerIsPressed(16383));
    EXPECT_TRUE(TriggerIsPressed(16384));
    EXPECT_TRUE(TriggerIsPressed(32767));
    EXPECT_FALSE(TriggerIsPressed(-32768));
}

// A virtual controller plugged into the open window, as a player would.
class VirtualGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this hint SDL drops controller input while the program has no focused window,
        // which a test run cannot count on.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The host's time stands still but where a test moves it.
        ASSERT_TRUE(testWindow.Open({}, {[] { return testMs; }, SdlWindowSeams().waitForEvent}));
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // With the type and the counts of SDL's game controller, its SDL_CONTROLLER numbers serve
        // directly as the raw button and axis numbers used below.
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so each handle is checked
    // first. The joystick is closed before its device is detached, and both before the window
    // closes.
    void TearDown() override {
        if (joystick != nullptr) SDL_JoystickClose(joystick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        testWindow.Close();
    }
    // Static because the clock given to Open captures nothing and so cannot reach a fixture's
    // member. It keeps its value from test to test, so tests only move it forward.
    static inline uint64_t testMs = 1000;
    Keys poll() {
        WindowEvents events;
        testWindow.PollEvents(events);
        return events.keys;
    }
    // The press and the release each get their own poll, so the window sees both, and the next
    // press starts with the button up. Time stands still between them, so no repeats mix in.
    Keys press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
        Keys keys = poll();
        SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
        poll();
        return keys;
    }
    // As a member it is constructed before SetUp opens the window and destroyed after TearDown has
    // closed it.
    const ScopedEnv videoDriver = ScopedEnv::Defaulted("SDL_VIDEODRIVER", "dummy");
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualGamepad, ButtonsArriveAsTheKeysOfTheRide) {
    // The first poll lets the window take up the controller just plugged in; the count is checked
    // after it.
    poll();
    ASSERT_EQ(testWindow.GamepadCount(), 1);
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), Keys{" "});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_B), Keys{"b"});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_UP), Keys{up});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Keys{down});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_START), Keys{"\r"});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_BACK), Keys{"\x1b"});
    // A button that stands for no key types nothing.
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_X), Keys{});

    // A virtual trigger's raw axis spans the whole joystick range: its middle is half travel.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_EQ(poll(), Keys{});
    // Halved onto 0 to 32767, -2000 is about 15384, short of the 16384 needed, while 20000 is
    // about 26384 and counts.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -2000);
    EXPECT_EQ(poll(), Keys{});
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);
    EXPECT_EQ(poll(), Keys{" "});
    // One trigger let go and the other pulled before a single poll: the release types nothing, so
    // the brake key comes alone.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(poll(), Keys{"b"});
}

TEST_F(VirtualGamepad, HeldButtonRepeatsInHostTime) {
    poll();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(poll(), Keys{" "});
    // 20 ms past the delay makes a repeat due. The checks ask for at least one and that all are
    // the held key, leaving the exact schedule open.
    testMs += padRepeatDelayMs + 20;
    const Keys repeats = poll();
    EXPECT_FALSE(repeats.empty());
    EXPECT_EQ(repeats, Keys(repeats.size(), " "));
}

TEST_F(VirtualGamepad, UnpluggedControllerIsLetGo) {
    poll();
    ASSERT_EQ(testWindow.GamepadCount(), 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(poll(), Keys{" "});
    SDL_JoystickClose(joystick);
    // Cleared, like deviceIndex below, so that TearDown does not close or detach a second time.
    joystick = nullptr;
    SDL_JoystickDetachVirtual(deviceIndex);
    deviceIndex = -1;
    // The window learns of the unplugging only when it polls, here with the button still held.
    poll();
    EXPECT_EQ(testWindow.GamepadCount(), 0);
}

} // namespace
