// The host window through SDL: the picture drawn into it at every change of
// size, the keyboard and the game controllers as the game's keys, the mouse
// pointer out of the way while the keys are used.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "hosts/sdl/gamepad.h"
#include "hosts/sdl/picture_output.h"
#include "hosts/sdl/renderer_probe.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/video_driver.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_layout.h"
#include "hosts/sdl/window_manager.h"
#include "hosts/sdl/window_messages.h"

namespace {

struct HostWindow {
    SDL_Window* window = nullptr;
    PictureOutput output;
    const uint32_t* lastPicture = nullptr; // for redraws; the caller's buffer
    const uint32_t* gamePicture = nullptr; // the game's own picture, for screenshots
    int windowedScale = 1;                 // the scale the window has, or gets back after fullscreen
    bool coversTheScreen = false;          // fullscreen by itself, without a window manager
};

HostWindow host;

uint64_t sdlMilliseconds() { return SDL_GetTicks64(); }
void sdlWaitForEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

// The part of the window's display that windows may take (panels left out).
SDL_Rect usableArea() {
    SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
    const int display = host.window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(host.window)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return {0, 0, pictureWidth, pictureHeight};
    return usable;
}

int titleBarHeight() {
    int top = 0;
    if (host.window == nullptr || SDL_GetWindowBordersSize(host.window, &top, nullptr, nullptr, nullptr) != 0) return 0;
    return top;
}

int largestScaleOnTheDesktop() {
    const SDL_Rect usable = usableArea();
    return ScaleThatFits(0, usable.w, usable.h, titleBarHeight());
}

// A window that would lie off the screen (a scale too large, a window
// manager that puts it back where it was before fullscreen) is moved onto it.
void keepOnTheScreen() {
    PictureRect window{};
    SDL_GetWindowPosition(host.window, &window.x, &window.y);
    SDL_GetWindowSize(host.window, &window.w, &window.h);
    const SDL_Rect usable = usableArea();
    const WindowSpot spot = SpotOnArea(window, titleBarHeight(), {usable.x, usable.y, usable.w, usable.h});
    if (spot.x != window.x || spot.y != window.y) SDL_SetWindowPosition(host.window, spot.x, spot.y);
}


// SDL tries one display system after another, and their libraries write
// their own complaints (Wayland's about XDG_RUNTIME_DIR) on the way: the
// window says in one line what came of it.
bool startVideoQuietly() {
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (kept >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (kept >= 0 && devNull >= 0) dup2(kept, STDERR_FILENO);
    if (devNull >= 0) close(devNull);
    if (kept >= 0) close(kept);
    return started;
}

bool isFullscreen() {
    return host.coversTheScreen || (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The pointer hides in fullscreen and while keys are used; a move of the mouse brings it back.
void showPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void redraw() {
    const uint8_t* allRows = nullptr;
    host.output.Draw(TheWindowMessages().Over(host.lastPicture, windowMilliseconds(), allRows));
}

void sizeAsWindowed() {
    SDL_SetWindowSize(host.window, pictureWidth * host.windowedScale, pictureHeight * host.windowedScale);
}

// --scale larger than the screen: the largest that fits, with its title bar on the screen.
void fitTheAskedScale(int asked) {
    const int fits = largestScaleOnTheDesktop();
    if (asked <= fits) return;
    host.windowedScale = fits;
    sizeAsWindowed();
    const std::string said = "--scale " + std::to_string(asked) + " does not fit on the screen: scale " +
                             std::to_string(fits);
    std::fprintf(stderr, "farrowick: %s\n", said.c_str());
    ShowWindowMessage(said);
}

// Without a window manager, the window covers the screen by itself.
void coverTheScreen(bool cover) {
    host.coversTheScreen = cover;
    SDL_SetWindowBordered(host.window, cover ? SDL_FALSE : SDL_TRUE);
    SDL_Rect screen{0, 0, pictureWidth, pictureHeight};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(host.window)), &screen);
    if (cover) {
        SDL_SetWindowPosition(host.window, screen.x, screen.y);
        SDL_SetWindowSize(host.window, screen.w, screen.h);
        SDL_RaiseWindow(host.window);
    } else {
        sizeAsWindowed();
        SDL_SetWindowPosition(host.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        keepOnTheScreen();
    }
}

void setFullscreen(bool full, WindowEvents& events) {
    if (host.coversTheScreen || (full && !WindowManagerRuns(host.window))) {
        coverTheScreen(full);
    } else if (SDL_SetWindowFullscreen(host.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "farrowick: cannot change to %s: %s\n", full ? "full screen" : "a window",
                     SDL_GetError());
        return;
    } else if (!full) {
        sizeAsWindowed(); // some window managers forget the window's own size
        keepOnTheScreen();
    }
    showPointer(!full);
    events.fullscreenNow = full;
    redraw();
}

void stepScale(int step, WindowEvents& events) {
    int w = pictureWidth * host.windowedScale, h = pictureHeight * host.windowedScale;
    if (!isFullscreen()) SDL_GetWindowSize(host.window, &w, &h);
    const int most = largestScaleOnTheDesktop();
    if (step > 0 && SteppedScale(w, h, 0, most) >= most)
        ShowWindowMessage("Scale " + std::to_string(most + 1) + " does not fit on the screen");
    host.windowedScale = SteppedScale(w, h, step, most);
    if (!isFullscreen()) {
        SDL_SetWindowSize(host.window, pictureWidth * host.windowedScale, pictureHeight * host.windowedScale);
        redraw();
    }
    events.scaleNow = host.windowedScale;
}

void handleKeyDown(const SDL_KeyboardEvent& key, WindowEvents& events) {
    if (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) showPointer(false);
    const bool once = key.repeat == 0;
    switch (HostKeyFor(key.keysym.sym, key.keysym.mod)) {
    case HostKey::toggleFullscreen:
        if (once) setFullscreen(!isFullscreen(), events);
        return;
    case HostKey::screenshot:
        if (once) SaveScreenshotOfLastPicture();
        return;
    case HostKey::pause:
        if (once) events.pausePressed = true;
        return;
    case HostKey::scaleUp: stepScale(+1, events); return;
    case HostKey::scaleDown: stepScale(-1, events); return;
    case HostKey::none: break;
    }
    if (auto text = KeyTextForKeyDown(key.keysym.sym, key.keysym.mod)) events.keys.push_back(*text);
}

void handleWindowEvent(const SDL_WindowEvent& window, WindowEvents& events) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: events.quit = true; break;
    // A resized or uncovered window is laid out and drawn again at once.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: redraw(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: events.focused = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: events.focused = true; break;
    default: break;
    }
}

// Ctrl with a key types nothing of its own on a PC but control characters,
// which come with the key press; the text some hosts add (Ctrl+= gives "=")
// is not a key. Ctrl with Alt is AltGr, whose text is the layout's own.
bool textIsTyped() {
    const SDL_Keymod held = SDL_GetModState();
    return (held & KMOD_CTRL) == 0 || (held & KMOD_ALT) != 0;
}

} // namespace

uint64_t (*windowMilliseconds)() = sdlMilliseconds;
void (*waitForWindowEvent)(int timeoutMs) = sdlWaitForEvent;

bool OpenWindow(const WindowOptions& options) {
    if (host.window != nullptr) return true;
    const char* askedFor = std::getenv("SDL_VIDEODRIVER");
    // Before the window's own start: the child must not share its display connection.
    const bool rendererChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    bool onTheGpu = rendererChosen;
    if (!rendererChosen && (askedFor == nullptr || !VideoDriverShowsNothing(askedFor))) {
        onTheGpu = ProbeDefaultRenderer() == DefaultRenderer::onTheGpu;
    }
    if (!startVideoQuietly()) {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0' && askedFor == nullptr)
            std::fprintf(stderr, "%s\n", NoDisplayMessage("", display).c_str());
        else
            std::fprintf(stderr, "farrowick: cannot open a window (%s); --headless runs the game without one\n",
                         SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && VideoDriverShowsNothing(driver) && !VideoDriverAskedFor(askedFor, driver)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage(driver, std::getenv("DISPLAY")).c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    host.windowedScale = options.scale > 0 ? std::min(options.scale, largestScaleOnTheDesktop())
                                           : largestScaleOnTheDesktop();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    host.window = SDL_CreateWindow("Farrowick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   pictureWidth * host.windowedScale, pictureHeight * host.windowedScale, flags);
    if (host.window == nullptr || !host.output.Open(host.window, onTheGpu)) {
        std::fprintf(stderr, "farrowick: cannot open a window (%s); --headless runs the game without one\n",
                     SDL_GetError());
        CloseWindow();
        return false;
    }
    host.output.SetWholeScalesOnly(options.wholeScalesOnly);
    SetWindowIcon(host.window);
    SDL_SetWindowMinimumSize(host.window, pictureWidth / 4, pictureHeight / 4);
    // Its title bar is known now that it is there.
    if (options.scale > 0) fitTheAskedScale(options.scale);
    keepOnTheScreen();
    // Made fullscreen once it is there, the same way as by F11.
    WindowEvents ignored;
    if (options.fullscreen) setFullscreen(true, ignored);
    SDL_StartTextInput();
    OpenGamepads();
    redraw(); // black until the first picture comes
    return true;
}

void CloseWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    CloseGamepads();
    SDL_StopTextInput();
    host.output.Close();
    if (host.window != nullptr) SDL_DestroyWindow(host.window);
    host = {};
    TheWindowMessages() = {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowIsOpen() { return host.window != nullptr; }

void PresentPicture(const uint32_t* pixels, const uint8_t* rowsChanged, const uint32_t* gamePicture) {
    if (host.window == nullptr || pixels == nullptr) return;
    host.lastPicture = pixels;
    host.gamePicture = gamePicture != nullptr ? gamePicture : pixels;
    const uint32_t* shown = TheWindowMessages().Over(pixels, windowMilliseconds(), rowsChanged);
    host.output.Draw(shown, rowsChanged);
}

void ShowWindowMessage(const std::string& text) {
    TheWindowMessages().Show(text, windowMilliseconds());
    if (host.window != nullptr) redraw();
}

void ShowPausedInTitle(bool paused) {
    if (host.window != nullptr) SDL_SetWindowTitle(host.window, paused ? "Farrowick - Paused" : "Farrowick");
}

void PollWindowEvents(WindowEvents& events) {
    if (host.window == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT: events.quit = true; break;
        case SDL_WINDOWEVENT: handleWindowEvent(event.window, events); break;
        case SDL_KEYDOWN: handleKeyDown(event.key, events); break;
        case SDL_MOUSEMOTION: showPointer(true); break;
        case SDL_TEXTINPUT:
            if (!textIsTyped()) break;
            for (KeyText& key : KeyTextsForTypedText(event.text.text)) events.keys.push_back(std::move(key));
            break;
        default: HandleGamepadEvent(event, windowMilliseconds(), events.keys); break;
        }
    }
    RepeatGamepadKeys(windowMilliseconds(), events.keys);
    // A message that appeared or went shows at once, also on a still picture.
    TheWindowMessages().Showing(windowMilliseconds());
    if (TheWindowMessages().ChangedSinceAsked()) redraw();
}

void WaitForWindowEvents(WindowEvents& events, int timeoutMs) {
    if (host.window == nullptr) return;
    waitForWindowEvent(timeoutMs);
    PollWindowEvents(events);
}

void SaveScreenshotOfLastPicture() {
    if (host.gamePicture == nullptr) {
        std::fprintf(stderr, "farrowick: no picture to save yet\n");
        return;
    }
    std::error_code error;
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = ScreenshotFileName(n);
        if (std::filesystem::exists(name, error) || error) continue;
        const std::filesystem::path full = std::filesystem::absolute(name, error);
        const std::string shown = error ? name : full.string();
        std::string why;
        if (WritePicturePng(name, host.gamePicture, &why)) {
            std::fprintf(stderr, "farrowick: saved %s\n", shown.c_str());
            ShowWindowMessage("Saved " + shown);
        } else {
            std::fprintf(stderr, "farrowick: cannot write %s: %s\n", shown.c_str(), why.c_str());
            ShowWindowMessage("Cannot write " + shown + ": " + why);
        }
        return;
    }
    std::fprintf(stderr, "farrowick: no free screenshot name left\n");
}
