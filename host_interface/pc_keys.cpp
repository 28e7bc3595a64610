/*
 * Turns the host's key presses into the texts the PC keyboard would hand over. Named keys go
 * through a table built on the first call, while Ctrl letters and printable characters are worked
 * out from their codes. A press with no such text gives nullopt.
 */
#include "host_interface/pc_keys.h"

#include <array>

KeyText KeyTextOf(PcKey key) {
    static const std::array<KeyText, pcKeyCount> table = [] {
        std::array<KeyText, pcKeyCount> t;
        const auto set = [&](PcKey k, KeyText text) { t[static_cast<size_t>(k)] = std::move(text); };
        set(PcKey::enter, KeyText(1, keyEnter));
        set(PcKey::esc, KeyText(1, keyEsc));
        set(PcKey::backspace, KeyText(1, 8));
        set(PcKey::tab, KeyText(1, 9));
        set(PcKey::up, ExtendedKeyText(scanCode::up));
        set(PcKey::down, ExtendedKeyText(scanCode::down));
        set(PcKey::left, ExtendedKeyText(scanCode::left));
        set(PcKey::right, ExtendedKeyText(scanCode::right));
        set(PcKey::home, ExtendedKeyText(scanCode::home));
        set(PcKey::end, ExtendedKeyText(scanCode::end));
        set(PcKey::pageUp, ExtendedKeyText(scanCode::pageUp));
        set(PcKey::pageDown, ExtendedKeyText(scanCode::pageDown));
        set(PcKey::insert, ExtendedKeyText(scanCode::insert));
        set(PcKey::del, ExtendedKeyText(scanCode::del));
        // Relies on PcKey listing f1 to f10 in a row, as the scan codes do: f10 gets 59 + 9 = 68.
        for (int n = 0; n < 10; ++n)
            set(static_cast<PcKey>(static_cast<int>(PcKey::f1) + n), ExtendedKeyText(static_cast<char>(scanCode::f1 + n)));
        return t;
    }();
    return table[static_cast<size_t>(key)];
}

std::optional<PcKey> PcFunctionKey(int n) {
    if (n < 1 || n > 10) return std::nullopt;
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + n - 1);
}

std::optional<KeyText> CtrlLetterKeyText(char letter, bool alt) {
    const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    if (alt || lower < 'a' || lower > 'z') return std::nullopt;
    // Ctrl with C or c gives 3, with Z 26.
    return KeyText(1, static_cast<char>(1 + lower - 'a'));
}

std::optional<KeyText> TypedKeyText(char c) {
    // Bytes beyond ASCII are refused whether char is signed (below 32) or unsigned (above 127).
    if (c < 32 || c >= 127) return std::nullopt;
    return KeyText(1, c);
}
