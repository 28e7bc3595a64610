// The master's greeting, dissolving in one character after the other.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view masterGreeting = "WELCOME MASTER GORVANE.";

// Left edge x of character i (from 1) of the greeting, as handed to dissolveText.
int16_t masterGreetingX(int i);

void showMasterGreeting();
