// The page's keyboard as the game's keyboard.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

namespace {

const KeyText none = "(none)";

struct KeyCase {
    const char* key;
    bool ctrl;
    bool alt;
    KeyText expected;
};

TEST(WebKeys, DomKeysGiveBiosKeys) {
    const KeyCase cases[] = {
        {"Enter", false, false, "\r"},
        {"Escape", false, false, "\x1b"},
        {"Backspace", false, false, "\b"},
        {"Tab", false, false, "\t"},
        {"ArrowUp", false, false, KeyText{'\0', 'H'}},
        {"ArrowDown", false, false, KeyText{'\0', 'P'}},
        {"ArrowLeft", false, false, KeyText{'\0', 'K'}},
        {"ArrowRight", false, false, KeyText{'\0', 'M'}},
        {"Home", false, false, KeyText{'\0', 71}},
        {"End", false, false, KeyText{'\0', 79}},
        {"PageUp", false, false, KeyText{'\0', 73}},
        {"PageDown", false, false, KeyText{'\0', 81}},
        {"Insert", false, false, KeyText{'\0', 82}},
        {"Delete", false, false, KeyText{'\0', 83}},
        {"F1", false, false, KeyText{'\0', 59}},
        {"F10", false, false, KeyText{'\0', 68}},
        // Printable keys are the layout's character, whatever the shift.
        {" ", false, false, " "},
        {"b", false, false, "b"},
        {"B", false, false, "B"},
        {"~", false, false, "~"},
        {"8", false, false, "8"}, // the keypad with Num Lock
        // Ctrl+letter is a control character; AltGr (Ctrl+Alt) types the layout's own.
        {"a", true, false, "\x01"},
        {"B", true, false, "\x02"},
        {"z", true, false, "\x1a"},
        {"@", true, true, "@"},
        // No key of the PC's: the browser keeps these.
        {"F12", false, false, none},
        {"F13", false, false, none},
        {"Shift", false, false, none},
        {"Dead", false, false, none},
        {"Unidentified", false, false, none},
        {"\xc3\xa9", false, false, none}, // a character no PC keyboard types
        {"", false, false, none},
    };
    for (const KeyCase& c : cases) {
        const WebKeyPress press = WebKeyFor({c.key, c.ctrl, c.alt});
        EXPECT_FALSE(press.toggleFullscreen) << c.key;
        EXPECT_EQ(press.key ? *press.key : none, c.expected) << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
    }
}

TEST(WebKeys, PageKeepsTheFullscreenKeys) {
    for (const DomKeyDown& press : {DomKeyDown{"F11", false, false}, DomKeyDown{"Enter", false, true}}) {
        const WebKeyPress result = WebKeyFor(press);
        EXPECT_TRUE(result.toggleFullscreen) << press.key;
        EXPECT_FALSE(result.key.has_value()) << press.key;
    }
    EXPECT_FALSE(WebKeyFor({"Enter", true, false}).toggleFullscreen);
}

} // namespace
