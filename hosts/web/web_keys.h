// The page's keyboard as the game's keyboard: which DOM key presses (their
// `key` and modifiers) become which KeyText. The layout's own character
// comes in `key`, so printable keys need no separate text.
#pragma once

#include <optional>
#include <string_view>

#include "host_interface/key_text.h"

struct DomKeyDown {
    std::string_view key; // KeyboardEvent.key: "a", "Enter", "ArrowUp", "F11"
    bool ctrl = false;
    bool alt = false;
};

// What a key press is for: the page's own (fullscreen), the game's (its
// KeyText), or neither (the browser keeps it: F12, Shift alone, ...).
struct WebKeyPress {
    bool toggleFullscreen = false;
    std::optional<KeyText> key;
};

WebKeyPress WebKeyFor(const DomKeyDown& press);
