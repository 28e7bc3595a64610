// The host window: the 800 x 600 picture scaled up with sharp pixels,
// letterboxed at 4:3, and the host's keyboard and gamepad events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
};

// What happened in the window since the last poll.
struct WindowEvents {
    std::vector<std::string> keys; // as KeyText, in the order typed (auto-repeat included)
    bool quit = false;             // the window was closed
};

// Opens the window; false with a message on standard error when no display can be had.
bool OpenWindow(const WindowOptions& options);
void CloseWindow();
bool WindowIsOpen();

// Shows one scanned-out picture: 800 x 600 pixels of 0x00RRGGBB, row by row.
// The pixels must stay as they are until the next PresentPicture or
// CloseWindow: the window redraws and screenshots from them without a copy.
void PresentPicture(const uint32_t* pixels);

// The host's milliseconds, which time the controllers' repeats; tests put their own clock in.
extern uint64_t (*windowMilliseconds)();

// Gathers the events since the last call. The platform's own keys (Alt+Enter
// and F11 fullscreen, F12 screenshot) are handled inside and never reported.
void PollWindowEvents(WindowEvents& events);

// F12 asks for this: writes the last presented picture as the next free
// farrowick-NNNN.png in the current directory.
void SaveScreenshotOfLastPicture();
