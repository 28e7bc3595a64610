// The host keyboard as the game's keyboard: which SDL key presses become
// which KeyText. Printable characters come from the text the keyboard layout
// types; everything else from the key presses themselves.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "run_format/key_text.h"

// Keys the platform keeps for itself and never hands to the game.
enum class HostKey { none, toggleFullscreen, screenshot, pause, scaleUp, scaleDown, saveClip };

HostKey HostKeyFor(SDL_Keycode key, uint16_t modifiers);

// The KeyText of a key press, or nothing when the press brings no key of its
// own (printable characters: their text input follows and is the key).
std::optional<KeyText> KeyTextForKeyDown(SDL_Keycode key, uint16_t modifiers);

// The keys of one piece of typed text (UTF-8): one KeyText per printable
// ASCII character; characters a PC keyboard could not type are dropped.
std::vector<KeyText> KeyTextsForTypedText(std::string_view utf8);
