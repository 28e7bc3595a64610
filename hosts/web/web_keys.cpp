// The PC BIOS view of the page's keyboard: ASCII codes for ordinary keys,
// character 0 and the scan code for the extended ones. The game reads only
// plain keys: the menu's arrows, Enter, Esc, Backspace and what is typed.
#include "hosts/web/web_keys.h"

#include <array>
#include <utility>

#include "host_interface/pc_keys.h"

namespace {

// The page's keys (KeyboardEvent.key) without a character of their own that
// are the game's. Tab moves between the page's buttons; Home, End, the page
// keys, Insert, Delete and the function keys are the browser's too.
std::optional<PcKey> pcKeyFor(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, PcKey>, 7> named = {{
        {"Enter", PcKey::enter},
        {"Escape", PcKey::esc},
        {"Backspace", PcKey::backspace},
        {"ArrowUp", PcKey::up},
        {"ArrowDown", PcKey::down},
        {"ArrowLeft", PcKey::left},
        {"ArrowRight", PcKey::right},
    }};
    for (const auto& [name, pcKey] : named)
        if (key == name) return pcKey;
    return std::nullopt;
}

} // namespace

std::optional<KeyText> WebKeyFor(const DomKeyDown& press) {
    const std::string_view key = press.key;
    // AltGr comes as Ctrl and Alt together, and types the layout's own
    // character (the "~" of many layouts); any other Ctrl, Alt or Cmd press
    // is the browser's.
    const bool altGr = press.ctrl && press.alt && !press.meta;
    if ((press.ctrl || press.alt || press.meta) && !(altGr && key.size() == 1)) return std::nullopt;
    if (auto pcKey = pcKeyFor(key)) return KeyTextOf(*pcKey);
    // The layout's character; anything else (characters no PC keyboard
    // types, modifiers alone, dead keys) is no key of the PC's.
    if (key.size() == 1) return TypedKeyText(key[0]);
    return std::nullopt;
}
