// A key as the PC's keyboard hands it over, and one name for each key the
// game knows.
#pragma once

#include <string>

// One key read without waiting: empty when none is waiting; one character for
// an ordinary key (Enter 13, Esc 27); character 0 and the scan code for an
// extended key (up arrow "\0H", down arrow "\0P").
using KeyText = std::string;

inline constexpr char keyEnter = 13;
inline constexpr char keyEsc = 27;
inline constexpr char keySpace = ' ';
inline constexpr char extendedKeyLead = 0; // the first character of an extended key

// The PC scan codes of the extended keys.
namespace scanCode {
inline constexpr char up = 72; // "H"
inline constexpr char down = 80; // "P"
inline constexpr char left = 75;
inline constexpr char right = 77;
inline constexpr char home = 71;
inline constexpr char end = 79;
inline constexpr char pageUp = 73;
inline constexpr char pageDown = 81;
inline constexpr char insert = 82;
inline constexpr char del = 83;
inline constexpr char f1 = 59; // f2 to f10 follow
} // namespace scanCode

inline KeyText ExtendedKeyText(char code) { return KeyText{extendedKeyLead, code}; }

inline const KeyText keyTextUp = ExtendedKeyText(scanCode::up);
inline const KeyText keyTextDown = ExtendedKeyText(scanCode::down);
