// The host window: the 800 x 600 picture filling it at 4:3 with sharp
// pixels (or at whole multiples only), and the host's keyboard, mouse and
// gamepad events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
    bool wholeScalesOnly = false;
};

// What happened in the window since the last poll.
struct WindowEvents {
    std::vector<std::string> keys; // as KeyText, in the order typed (auto-repeat included)
    bool quit = false;             // the window was closed
    bool pausePressed = false;     // the Pause key, once a press
    std::optional<bool> focused;   // the last change: false when focus went or the window was minimised
    std::optional<bool> fullscreenNow; // the player switched fullscreen on or off
    std::optional<int> scaleNow;       // the player chose this window scale (Ctrl+= / Ctrl+-)
};

// Opens the window; false with a one-line message on standard error when no
// display can be had.
bool OpenWindow(const WindowOptions& options);
void CloseWindow();
bool WindowIsOpen();

// Shows one picture: 800 x 600 pixels of 0x00RRGGBB, row by row. The pixels
// must stay as they are until the next PresentPicture or CloseWindow: the
// window redraws and screenshots from them without a copy.
// rowsChanged (one flag a row, or nullptr for all) tells which rows differ
// from the picture presented before: only they are drawn again. gamePicture
// (the same rules) is the game's own picture when pixels are another (the
// dimmed pause): screenshots save it.
void PresentPicture(const uint32_t* pixels, const uint8_t* rowsChanged = nullptr,
                    const uint32_t* gamePicture = nullptr);

// Says text on the window for two seconds, over the picture (and standard
// error stays the caller's to write).
void ShowWindowMessage(const std::string& text);

// "Farrowick", or with paused "Farrowick - Paused".
void ShowPausedInTitle(bool paused);

// The host's milliseconds, which time the controllers' repeats; tests put their own clock in.
extern uint64_t (*windowMilliseconds)();

// Gathers the events since the last call. The platform's own keys (Alt+Enter
// and F11 fullscreen, F12 screenshot, Pause, Ctrl+= and Ctrl+- the scale)
// are handled inside or reported as such, never as keys.
void PollWindowEvents(WindowEvents& events);

// Waits until an event comes or timeoutMs pass, then gathers as PollWindowEvents.
void WaitForWindowEvents(WindowEvents& events, int timeoutMs);
// The wait itself; tests put in one that brings the events they want.
extern void (*waitForWindowEvent)(int timeoutMs);

// F12 asks for this: writes the last presented picture as the next free
// farrowick-NNNN.png in the current directory, and names its whole path.
void SaveScreenshotOfLastPicture();
