// Is there a window manager to make the window fullscreen? On an X display
// without one (a bare X server, a kiosk), asking SDL for fullscreen changes
// nothing on the screen while SDL believes the window covers it; the window
// then covers the screen by itself, as a borderless window at its size.
#pragma once

#include <SDL.h>

// False only on an X display that has no window manager running now.
bool WindowManagerRuns(SDL_Window* window);
