// The PC BIOS view of the page's keyboard: ASCII codes for ordinary keys,
// character 0 and the scan code for the extended ones.
#include "hosts/web/web_keys.h"

#include <array>
#include <utility>

namespace {

// Keys that have a scan code of their own but no character. The keypad
// without Num Lock comes as these keys too; with it, as its digits.
std::optional<KeyText> extendedKeyFor(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, char>, 10> cursorKeys = {{
        {"ArrowUp", scanCode::up},       {"ArrowDown", scanCode::down},    {"ArrowLeft", scanCode::left},
        {"ArrowRight", scanCode::right}, {"Home", scanCode::home},         {"End", scanCode::end},
        {"PageUp", scanCode::pageUp},    {"PageDown", scanCode::pageDown}, {"Insert", scanCode::insert},
        {"Delete", scanCode::del},
    }};
    for (const auto& [name, code] : cursorKeys)
        if (key == name) return ExtendedKeyText(code);
    static constexpr std::array<std::string_view, 10> functionKeys = {"F1", "F2", "F3", "F4", "F5",
                                                                      "F6", "F7", "F8", "F9", "F10"};
    for (size_t i = 0; i < functionKeys.size(); ++i)
        if (key == functionKeys[i]) return ExtendedKeyText(static_cast<char>(scanCode::f1 + static_cast<int>(i)));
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
    if (key == "Enter") result.key = KeyText(1, keyEnter);
    else if (key == "Escape") result.key = KeyText(1, keyEsc);
    else if (key == "Backspace") result.key = KeyText(1, 8);
    else if (key == "Tab") result.key = KeyText(1, 9);
    else if (auto extended = extendedKeyFor(key)) result.key = extended;
    else if (key.size() == 1 && key[0] >= 32 && key[0] < 127) {
        const char c = key[0];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // Ctrl+letter is a control character, as on a PC; Ctrl with Alt is
        // AltGr on some systems, which types the layout's own character.
        if (press.ctrl && !press.alt && lower >= 'a' && lower <= 'z')
            result.key = KeyText(1, static_cast<char>(1 + lower - 'a'));
        else
            result.key = KeyText(1, c);
    }
    // Anything else (characters no PC keyboard types, modifiers alone, dead
    // keys, F12) is no key of the PC's, and the browser keeps it.
    return result;
}
