// The host window: the 800 x 600 picture filling it at 4:3 with sharp
// pixels (or at whole multiples only), and the host's keyboard, mouse and
// gamepad events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/window_messages.h"

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
    bool wholeScalesOnly = false;
    std::string savesFolder{}; // where F12's screenshots go ("": the current folder)
};

// What happened in the window since the last poll.
struct WindowEvents {
    std::vector<std::string> keys; // as KeyText, in the order typed (auto-repeat included)
    bool quit = false;             // the window was closed
    bool pausePressed = false;     // the Pause key, once a press
    bool clipPressed = false;      // F9: save the last 30 seconds as a clip
    std::optional<bool> focused;   // the last change: false when focus went or the window was minimised
    std::optional<bool> fullscreenNow; // the player switched fullscreen on or off
    std::optional<int> scaleNow;       // the player chose this window scale (Ctrl+= / Ctrl+-)
};

// What the window takes of the host besides SDL's window: its milliseconds,
// which time the controllers' repeats, and the wait for an event. Tests
// hand in their own.
struct WindowSeams {
    uint64_t (*milliseconds)();
    void (*waitForEvent)(int timeoutMs); // until an event comes or timeoutMs pass
};
WindowSeams SdlWindowSeams();

// The one window of a run, and everything it keeps: closed when it goes.
class SdlWindow {
public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; false with a one-line message on standard error
    // when no display can be had.
    bool Open(const WindowOptions& options, const WindowSeams& seams = SdlWindowSeams());
    void Close();
    bool IsOpen() const;

    // Shows one picture: 800 x 600 pixels of 0x00RRGGBB, row by row. The
    // pixels must stay as they are until the next Present or Close: the
    // window redraws and screenshots from them without a copy.
    // rowsChanged (one flag a row, or nullptr for all) tells which rows
    // differ from the picture presented before: only they are drawn again.
    // gamePicture (the same rules) is the game's own picture when pixels are
    // another (the dimmed pause): screenshots save it.
    void Present(const uint32_t* pixels, const uint8_t* rowsChanged = nullptr,
                 const uint32_t* gamePicture = nullptr);

    // Says text on the window for two seconds (or forMs), over the picture (standard
    // error stays the caller's to write); the message shown now.
    void ShowMessage(const std::string& text, uint64_t forMs = windowMessageMs);
    std::string MessageText() const;
    // A small word kept in a corner of the window ("Replay"; "" for none),
    // drawn by the window over the picture as messages are.
    void ShowMark(const std::string& mark);

    // "Farrowick", or with paused "Farrowick - Paused".
    void ShowPausedInTitle(bool paused);

    // Gathers the events since the last call. The platform's own keys
    // (Alt+Enter and F11 fullscreen, F12 screenshot, F9 clip, Pause, Ctrl+= and
    // Ctrl+- the scale) are handled inside or reported as such, never as keys.
    void PollEvents(WindowEvents& events);

    // Waits until an event comes or timeoutMs pass, then gathers as PollEvents.
    void WaitForEvents(WindowEvents& events, int timeoutMs);

    // F12 asks for this: writes the game's last picture as the next free
    // farrowick-NNNN.png in the current directory, and names its whole path
    // on standard error and on the window.
    void SaveScreenshotOfLastPicture();

    // The game controllers attached now.
    int GamepadCount() const;

    struct State; // SDL's window and what the window keeps of it

private:
    std::unique_ptr<State> state_;
};
