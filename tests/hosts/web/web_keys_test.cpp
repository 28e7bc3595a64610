// The page's keyboard as the game's keyboard: the game's keys and those the
// browser keeps, with every modifier the page passes.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

namespace {

const KeyText none = "(none)";

struct KeyCase {
    DomKeyDown press;
    KeyText expected;
};

TEST(WebKeys, GameKeysGiveBiosKeysAndTheRestStaysTheBrowsers) {
    const KeyCase cases[] = {
        {{"Enter"}, "\r"},
        {{"Escape"}, "\x1b"},
        {{"Backspace"}, "\b"},
        {{"ArrowUp"}, KeyText{'\0', 'H'}},
        {{"ArrowDown"}, KeyText{'\0', 'P'}},
        {{"ArrowLeft"}, KeyText{'\0', 'K'}},
        {{"ArrowRight"}, KeyText{'\0', 'M'}},
        // Printable keys are the layout's character, whatever the shift.
        {{" "}, " "},
        {{"b"}, "b"},
        {{"B", false, false, false, true}, "B"},
        {{"~", false, false, false, true}, "~"},
        {{"8"}, "8"}, // the keypad with Num Lock
        // AltGr (Ctrl+Alt) types the layout's own character.
        {{"~", true, true}, "~"},
        {{"@", true, true}, "@"},
        // The browser's: moving between the buttons, scrolling, its function keys.
        {{"Tab"}, none},
        {{"Home"}, none},
        {{"End"}, none},
        {{"PageDown"}, none},
        {{"Delete"}, none},
        {{"F1"}, none},
        {{"F5"}, none},
        {{"F11"}, none},
        {{"F12"}, none},
        // With Ctrl, Alt or Cmd: reload, find, zoom, back, print.
        {{"r", true}, none},
        {{"R", true, false, false, true}, none},
        {{"f", true}, none},
        {{"=", true}, none},
        {{"0", true}, none},
        {{"Enter", true}, none},
        {{"Enter", false, true}, none},
        {{"ArrowLeft", false, true}, none},
        {{"r", false, false, true}, none},
        {{"~", true, true, true}, none},
        {{"ArrowUp", true, true}, none},
        // No key of the PC's.
        {{"Shift", false, false, false, true}, none},
        {{"Dead"}, none},
        {{"Unidentified"}, none},
        {{"\xc3\xa9"}, none}, // a character no PC keyboard types
        {{""}, none},
    };
    for (const KeyCase& c : cases) {
        const auto key = WebKeyFor(c.press);
        EXPECT_EQ(key ? *key : none, c.expected)
            << "'" << c.press.key << "' ctrl " << c.press.ctrl << " alt " << c.press.alt << " meta " << c.press.meta;
    }
}

} // namespace
