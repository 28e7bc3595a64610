// The PC keyboard's keys that have no character of the layout's own, one
// table for every host: a host only says which of its own keys is which
// PC key, and the PC's BIOS codes come from here.
#pragma once

#include <optional>

#include "run_format/key_text.h"

enum class PcKey {
    enter, esc, backspace, tab,
    up, down, left, right, home, end, pageUp, pageDown, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
};
inline constexpr int pcKeyCount = static_cast<int>(PcKey::f10) + 1;

// The BIOS's view of the key: its ASCII code, or character 0 and its scan code.
KeyText KeyTextOf(PcKey key);

// Function key number n (1 to 10) of the PC's.
std::optional<PcKey> PcFunctionKey(int n);

// Ctrl with letter (a to z, either case) types a control character on a
// PC (Ctrl+A is 1); with Alt too it is AltGr on some layouts, which types
// the layout's own character instead: nothing here.
std::optional<KeyText> CtrlLetterKeyText(char letter, bool alt);

// A character the layout typed, as the PC's key: printable ASCII only, the
// rest (and every byte of a multi-byte character) no PC keyboard types.
std::optional<KeyText> TypedKeyText(char c);
