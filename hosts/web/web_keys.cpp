// The PC BIOS view of the page's keyboard: ASCII codes for ordinary keys,
// character 0 and the scan code for the extended ones.
#include "hosts/web/web_keys.h"

#include <array>
#include <utility>

#include "host_interface/pc_keys.h"

namespace {

// The page's keys (KeyboardEvent.key) that are PC keys without a character
// of their own. The keypad without Num Lock comes as these keys too; with
// it, as its digits.
std::optional<PcKey> pcKeyFor(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, PcKey>, 14> named = {{
        {"Enter", PcKey::enter},       {"Escape", PcKey::esc},         {"Backspace", PcKey::backspace},
        {"Tab", PcKey::tab},           {"ArrowUp", PcKey::up},         {"ArrowDown", PcKey::down},
        {"ArrowLeft", PcKey::left},    {"ArrowRight", PcKey::right},   {"Home", PcKey::home},
        {"End", PcKey::end},           {"PageUp", PcKey::pageUp},      {"PageDown", PcKey::pageDown},
        {"Insert", PcKey::insert},     {"Delete", PcKey::del},
    }};
    for (const auto& [name, pcKey] : named)
        if (key == name) return pcKey;
    // "F1" to "F10"; "F11" and up are no PC's.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int n = key.size() == 2 ? key[1] - '0' : (key[2] >= '0' && key[2] <= '9' ? (key[1] - '0') * 10 + key[2] - '0' : 0);
        return PcFunctionKey(n);
    }
    return std::nullopt;
}

} // namespace

WebKeyPress WebKeyFor(const DomKeyDown& press) {
    WebKeyPress result;
    const std::string_view key = press.key;
    if (key == "F11" || (press.alt && key == "Enter")) {
        result.toggleFullscreen = true;
        return result;
    }
    if (auto pcKey = pcKeyFor(key)) result.key = KeyTextOf(*pcKey);
    else if (key.size() == 1) {
        // Ctrl+letter is a control character, as on a PC; otherwise the
        // layout's own character.
        if (press.ctrl) result.key = CtrlLetterKeyText(key[0], press.alt);
        if (!result.key) result.key = TypedKeyText(key[0]);
    }
    // Anything else (characters no PC keyboard types, modifiers alone, dead
    // keys, F12) is no key of the PC's, and the browser keeps it.
    return result;
}
