// The host keyboard as the game's keyboard.
#include "hosts/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace {

const KeyText none = "(none)";

KeyText show(const std::optional<KeyText>& key) { return key ? *key : none; }

struct KeyCase {
    SDL_Keycode key;
    uint16_t modifiers;
    KeyText expected;
};

TEST(SdlKeys, KeyPressesGiveBiosKeysAndPrintablesWaitForTheirText) {
    const KeyCase cases[] = {
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_TAB, KMOD_SHIFT, "\t"},
        {SDLK_UP, KMOD_NONE, KeyText{'\0', 'H'}},
        {SDLK_DOWN, KMOD_NONE, KeyText{'\0', 'P'}},
        {SDLK_LEFT, KMOD_NONE, KeyText{'\0', 'K'}},
        {SDLK_RIGHT, KMOD_SHIFT, KeyText{'\0', 'M'}},
        {SDLK_HOME, KMOD_NONE, KeyText{'\0', 71}},
        {SDLK_END, KMOD_NONE, KeyText{'\0', 79}},
        {SDLK_PAGEUP, KMOD_NONE, KeyText{'\0', 73}},
        {SDLK_PAGEDOWN, KMOD_NONE, KeyText{'\0', 81}},
        {SDLK_INSERT, KMOD_NONE, KeyText{'\0', 82}},
        {SDLK_DELETE, KMOD_NONE, KeyText{'\0', 83}},
        {SDLK_F1, KMOD_NONE, KeyText{'\0', 59}},
        {SDLK_F10, KMOD_NONE, KeyText{'\0', 68}},
        // The keypad's cursor block without Num Lock; with it the digit comes as text.
        {SDLK_KP_8, KMOD_NONE, KeyText{'\0', 'H'}},
        {SDLK_KP_PERIOD, KMOD_NONE, KeyText{'\0', 83}},
        {SDLK_KP_8, KMOD_NUM, none},
        {SDLK_KP_5, KMOD_NONE, none},
        // Ctrl+letter is a control character; AltGr (Ctrl+Alt) types the layout's own.
        {SDLK_a, KMOD_LCTRL, "\x01"},
        {SDLK_b, KMOD_RCTRL | KMOD_SHIFT, "\x02"},
        {SDLK_z, KMOD_LCTRL, "\x1a"},
        {SDLK_q, KMOD_LCTRL | KMOD_LALT, none},
        {SDLK_1, KMOD_LCTRL, none},
        // Printable keys: their text input is the key, never the press as well.
        {SDLK_SPACE, KMOD_NONE, none},
        {SDLK_b, KMOD_NONE, none},
        {SDLK_b, KMOD_SHIFT, none},
        {SDLK_BACKQUOTE, KMOD_SHIFT, none},
        {SDLK_LSHIFT, KMOD_SHIFT, none},
        // F11 and F12 belong to the window.
        {SDLK_F11, KMOD_NONE, none},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(show(KeyTextForKeyDown(c.key, c.modifiers)), c.expected)
            << SDL_GetKeyName(c.key) << " modifiers " << c.modifiers;
    }
}

TEST(SdlKeys, WindowKeepsFullscreenScreenshotPauseAndScaleKeys) {
    EXPECT_EQ(HostKeyFor(SDLK_F11, KMOD_NONE), HostKey::toggleFullscreen);
    EXPECT_EQ(HostKeyFor(SDLK_RETURN, KMOD_LALT), HostKey::toggleFullscreen);
    EXPECT_EQ(HostKeyFor(SDLK_KP_ENTER, KMOD_RALT), HostKey::toggleFullscreen);
    EXPECT_EQ(HostKeyFor(SDLK_F12, KMOD_NONE), HostKey::screenshot);
    EXPECT_EQ(HostKeyFor(SDLK_RETURN, KMOD_NONE), HostKey::none);
    EXPECT_EQ(HostKeyFor(SDLK_F10, KMOD_LALT), HostKey::none);
    EXPECT_EQ(HostKeyFor(SDLK_PAUSE, KMOD_NONE), HostKey::pause);
    EXPECT_EQ(HostKeyFor(SDLK_EQUALS, KMOD_LCTRL), HostKey::scaleUp);
    EXPECT_EQ(HostKeyFor(SDLK_EQUALS, KMOD_RCTRL | KMOD_SHIFT), HostKey::scaleUp);
    EXPECT_EQ(HostKeyFor(SDLK_KP_PLUS, KMOD_LCTRL), HostKey::scaleUp);
    EXPECT_EQ(HostKeyFor(SDLK_MINUS, KMOD_LCTRL), HostKey::scaleDown);
    EXPECT_EQ(HostKeyFor(SDLK_KP_MINUS, KMOD_RCTRL), HostKey::scaleDown);
    // Without Ctrl, or with AltGr (Ctrl+Alt), they are the game's.
    EXPECT_EQ(HostKeyFor(SDLK_EQUALS, KMOD_NONE), HostKey::none);
    EXPECT_EQ(HostKeyFor(SDLK_MINUS, KMOD_LCTRL | KMOD_RALT), HostKey::none);
}

TEST(SdlKeys, TypedTextGivesOneKeyPerPrintableCharacter) {
    EXPECT_EQ(KeyTextsForTypedText("~"), std::vector<KeyText>{"~"});
    EXPECT_EQ(KeyTextsForTypedText(" "), std::vector<KeyText>{" "});
    EXPECT_EQ(KeyTextsForTypedText("Bb"), (std::vector<KeyText>{"B", "b"}));
    // A character no PC keyboard types ("é" in UTF-8) is dropped whole.
    EXPECT_EQ(KeyTextsForTypedText("\xc3\xa9x"), std::vector<KeyText>{"x"});
    EXPECT_TRUE(KeyTextsForTypedText("").empty());
}

} // namespace
