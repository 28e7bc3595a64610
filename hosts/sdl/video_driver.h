// Which of SDL's video drivers the window may use. Without a display SDL
// falls back to drivers that show nothing (offscreen, dummy): a game nobody
// can see would run for ever, so those are taken only when asked for.
#pragma once

#include <string>
#include <string_view>

// True for the drivers that draw where nobody sees it.
bool VideoDriverShowsNothing(std::string_view driver);

// True when SDL_VIDEODRIVER (a driver name or a comma-separated list, any
// case; null when unset) names the driver.
bool VideoDriverAskedFor(const char* requested, std::string_view driver);

// The one line that refuses a driver, naming --headless.
std::string NoDisplayMessage(std::string_view driver);
// The same with DISPLAY as it is (null when unset): when it names a display,
// the line says that no X server answers there.
std::string NoDisplayMessage(std::string_view driver, const char* display);
