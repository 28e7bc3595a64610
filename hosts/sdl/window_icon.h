// The window's icon: the game's own, drawn by the build at 64 x 64 and
// carried inside the program, so that it shows without an installation.
#pragma once

#include <SDL.h>

#include <string_view>

inline constexpr int windowIconSize = 64;

// The icon as RGBA bytes, row by row (generated at build time).
std::string_view WindowIconPixels();

void SetWindowIcon(SDL_Window* window);
