// The page's keyboard as the game's keyboard: which DOM key presses (their
// `key` and modifiers) are the game's, and as which KeyText. The layout's own
// character comes in `key`, so printable keys need no separate text. The
// page hands every press here with its modifiers; what is not the game's
// stays the browser's (reload, zoom, find, Tab to the buttons, F5, F12).
#pragma once

#include <optional>
#include <string_view>

#include "run_format/key_text.h"

struct DomKeyDown {
    std::string_view key; // KeyboardEvent.key: "a", "Enter", "ArrowUp", "F11"
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool shift = false;
};

// The game's key for a press, or nothing when the browser keeps it.
std::optional<KeyText> WebKeyFor(const DomKeyDown& press);
