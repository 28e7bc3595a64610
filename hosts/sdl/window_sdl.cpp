// The host window through SDL: the picture drawn into it at every change of
// size, the keyboard and the game controllers as the game's keys, the mouse
// pointer out of the way while the keys are used.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_errors.h"
#include "host_interface/png_writer.h"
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

struct SdlWindow::State {
    SDL_Window* window = nullptr;
    PictureOutput output;
    const uint32_t* lastPicture = nullptr; // for redraws; the caller's buffer
    const uint32_t* gamePicture = nullptr; // the game's own picture, for screenshots
    int windowedScale = 1;                 // the scale the window has, or gets back after fullscreen
    bool coversTheScreen = false;          // fullscreen by itself, without a window manager
    bool placeAfterFullscreen = false;     // the window manager has yet to put the window back
    WindowMessages messages;
    GamepadState gamepads;
    WindowSeams seams{};
    SdlWindow* owner = nullptr; // for F12
    std::string savesFolder;    // F12's
    // The modifiers of the last key press: the text that follows it was
    // typed with them, even when they were let go before the poll.
    uint16_t lastPressModifiers = KMOD_NONE;
    bool lastPressWasTheHosts = false; // its text, if any, is no key of the game's
};

namespace {

using HostWindow = SdlWindow::State;

uint64_t sdlMilliseconds() { return SDL_GetTicks64(); }
void sdlWaitForEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

// The part of the window's display that windows may take (panels left out).
SDL_Rect usableArea(const HostWindow& host) {
    SDL_Rect usable{0, 0, pictureWidth, pictureHeight};
    const int display = host.window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(host.window)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return {0, 0, pictureWidth, pictureHeight};
    return usable;
}

int titleBarHeight(const HostWindow& host) {
    int top = 0;
    if (host.window == nullptr || SDL_GetWindowBordersSize(host.window, &top, nullptr, nullptr, nullptr) != 0) return 0;
    return top;
}

int largestScaleOnTheDesktop(const HostWindow& host) {
    const SDL_Rect usable = usableArea(host);
    return ScaleThatFits(0, usable.w, usable.h, titleBarHeight(host));
}

// A window that would lie off the screen (a scale too large, a window
// manager that puts it back where it was before fullscreen) is moved onto it.
void keepOnTheScreen(const HostWindow& host) {
    PictureRect window{};
    SDL_GetWindowPosition(host.window, &window.x, &window.y);
    SDL_GetWindowSize(host.window, &window.w, &window.h);
    const SDL_Rect usable = usableArea(host);
    const WindowSpot spot = SpotOnArea(window, titleBarHeight(host), {usable.x, usable.y, usable.w, usable.h});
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

bool isFullscreen(HostWindow& host) {
    return host.coversTheScreen || (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The pointer hides in fullscreen and while keys are used; a move of the mouse brings it back.
void showPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void redraw(HostWindow& host) {
    const uint8_t* allRows = nullptr;
    host.output.Draw(host.messages.Over(host.lastPicture, host.seams.milliseconds(), allRows));
}

void showMessage(HostWindow& host, const std::string& text, uint64_t forMs = windowMessageMs) {
    host.messages.Show(text, host.seams.milliseconds(), forMs);
    if (host.window != nullptr) redraw(host);
}

void sizeAsWindowed(HostWindow& host) {
    SDL_SetWindowSize(host.window, pictureWidth * host.windowedScale, pictureHeight * host.windowedScale);
}

// A scale larger than the screen (--scale, or the settings of a larger one): the
// largest that fits, with its title bar on the screen.
void fitTheAskedScale(HostWindow& host, int asked) {
    const int fits = largestScaleOnTheDesktop(host);
    if (asked <= fits) return;
    host.windowedScale = fits;
    sizeAsWindowed(host);
    const std::string said = "Scale " + std::to_string(asked) + " does not fit on the screen: scale " +
                             std::to_string(fits);
    std::fprintf(stderr, "farrowick: %s\n", said.c_str());
    showMessage(host, said);
}

// Without a window manager, the window covers the screen by itself.
void coverTheScreen(HostWindow& host, bool cover) {
    host.coversTheScreen = cover;
    SDL_SetWindowBordered(host.window, cover ? SDL_FALSE : SDL_TRUE);
    SDL_Rect screen{0, 0, pictureWidth, pictureHeight};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(host.window)), &screen);
    if (cover) {
        SDL_SetWindowPosition(host.window, screen.x, screen.y);
        SDL_SetWindowSize(host.window, screen.w, screen.h);
        SDL_RaiseWindow(host.window);
    } else {
        sizeAsWindowed(host);
        SDL_SetWindowPosition(host.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        keepOnTheScreen(host);
    }
}

void setFullscreen(HostWindow& host, bool full, WindowEvents& events) {
    if (host.coversTheScreen || (full && !WindowManagerRuns(host.window))) {
        coverTheScreen(host, full);
    } else if (SDL_SetWindowFullscreen(host.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "farrowick: cannot change to %s: %s\n", full ? "full screen" : "a window",
                     SDL_GetError());
        return;
    } else if (!full) {
        sizeAsWindowed(host); // some window managers forget the window's own size
        keepOnTheScreen(host);
        host.placeAfterFullscreen = true; // and where it lands is known when it has moved
    }
    showPointer(!full);
    events.fullscreenNow = full;
    redraw(host);
}

void stepScale(HostWindow& host, int step, WindowEvents& events) {
    int w = pictureWidth * host.windowedScale, h = pictureHeight * host.windowedScale;
    if (!isFullscreen(host)) SDL_GetWindowSize(host.window, &w, &h);
    const int most = largestScaleOnTheDesktop(host);
    const int now = SteppedScale(w, h, 0, most);
    if (step > 0 && now >= most) showMessage(host, "Scale " + std::to_string(most + 1) + " does not fit on the screen");
    if (step < 0 && now <= 1) showMessage(host, "Scale 1 is the smallest");
    host.windowedScale = SteppedScale(w, h, step, most);
    if (!isFullscreen(host)) {
        SDL_SetWindowSize(host.window, pictureWidth * host.windowedScale, pictureHeight * host.windowedScale);
        redraw(host);
    }
    events.scaleNow = host.windowedScale;
}

void handleKeyDown(HostWindow& host, const SDL_KeyboardEvent& key, WindowEvents& events) {
    if (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) showPointer(false);
    const bool once = key.repeat == 0;
    const HostKey hostKey = HostKeyFor(key.keysym.sym, key.keysym.mod);
    host.lastPressModifiers = key.keysym.mod;
    host.lastPressWasTheHosts = hostKey != HostKey::none;
    switch (hostKey) {
    case HostKey::toggleFullscreen:
        if (once) setFullscreen(host, !isFullscreen(host), events);
        return;
    case HostKey::screenshot:
        if (once) host.owner->SaveScreenshotOfLastPicture();
        return;
    case HostKey::pause:
        if (once) events.pausePressed = true;
        return;
    case HostKey::saveClip:
        if (once) events.clipPressed = true;
        return;
    case HostKey::scaleUp: stepScale(host, +1, events); return;
    case HostKey::scaleDown: stepScale(host, -1, events); return;
    case HostKey::none: break;
    }
    if (auto text = KeyTextForKeyDown(key.keysym.sym, key.keysym.mod)) events.keys.push_back(*text);
}

void handleWindowEvent(HostWindow& host, const SDL_WindowEvent& window, WindowEvents& events) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: events.quit = true; break;
    // A resized or uncovered window is laid out and drawn again at once.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: redraw(host); break;
    case SDL_WINDOWEVENT_MOVED:
        // Only the window manager's move out of fullscreen: the player's own moves are the player's.
        if (host.placeAfterFullscreen && !isFullscreen(host)) keepOnTheScreen(host);
        host.placeAfterFullscreen = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: events.focused = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: events.focused = true; break;
    default: break;
    }
}

// Ctrl with a key types nothing of its own on a PC but control characters,
// which come with the key press; the text some hosts add (Ctrl+= gives "=")
// is not a key. Ctrl with Alt is AltGr, whose text is the layout's own. The
// modifiers are those of the press the text came with: by the time the
// events are polled, Ctrl may be up already (a quick press, xdotool).
bool textIsTyped(const HostWindow& host) {
    if (host.lastPressWasTheHosts) return false;
    const uint16_t held = host.lastPressModifiers;
    return (held & KMOD_CTRL) == 0 || (held & KMOD_ALT) != 0;
}

} // namespace

WindowSeams SdlWindowSeams() { return {sdlMilliseconds, sdlWaitForEvent}; }

bool SdlWindow::Open(const WindowOptions& options, const WindowSeams& seams) {
    if (state_ != nullptr && state_->window != nullptr) return true;
    state_ = std::make_unique<State>();
    HostWindow& host = *state_;
    host.seams = seams;
    host.owner = this;
    host.savesFolder = options.savesFolder;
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
        state_.reset();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && VideoDriverShowsNothing(driver) && !VideoDriverAskedFor(askedFor, driver)) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage(driver, std::getenv("DISPLAY")).c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state_.reset();
        return false;
    }
    host.windowedScale = options.scale > 0 ? std::min(options.scale, largestScaleOnTheDesktop(host))
                                           : largestScaleOnTheDesktop(host);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    host.window = SDL_CreateWindow("Farrowick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   pictureWidth * host.windowedScale, pictureHeight * host.windowedScale, flags);
    if (host.window == nullptr || !host.output.Open(host.window, onTheGpu)) {
        std::fprintf(stderr, "farrowick: cannot open a window (%s); --headless runs the game without one\n",
                     SDL_GetError());
        Close();
        return false;
    }
    host.output.SetWholeScalesOnly(options.wholeScalesOnly);
    SetWindowIcon(host.window);
    SDL_SetWindowMinimumSize(host.window, pictureWidth / 4, pictureHeight / 4);
    // Its title bar is known now that it is there.
    if (options.scale > 0) fitTheAskedScale(host, options.scale);
    keepOnTheScreen(host);
    // Made fullscreen once it is there, the same way as by F11.
    WindowEvents ignored;
    if (options.fullscreen) setFullscreen(host, true, ignored);
    SDL_StartTextInput();
    OpenGamepads();
    redraw(host); // black until the first picture comes
    return true;
}

SdlWindow::SdlWindow() = default;
SdlWindow::~SdlWindow() { Close(); }

void SdlWindow::Close() {
    if (state_ == nullptr) return;
    HostWindow& host = *state_;
    CloseGamepads(host.gamepads);
    SDL_StopTextInput();
    host.output.Close();
    if (host.window != nullptr) SDL_DestroyWindow(host.window);
    state_.reset();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::GamepadCount() const { return state_ == nullptr ? 0 : OpenGamepadCount(state_->gamepads); }

bool SdlWindow::IsOpen() const { return state_ != nullptr && state_->window != nullptr; }

void SdlWindow::Present(const uint32_t* pixels, const uint8_t* rowsChanged, const uint32_t* gamePicture) {
    if (!IsOpen() || pixels == nullptr) return;
    HostWindow& host = *state_;
    host.lastPicture = pixels;
    host.gamePicture = gamePicture != nullptr ? gamePicture : pixels;
    const uint32_t* shown = host.messages.Over(pixels, host.seams.milliseconds(), rowsChanged);
    host.output.Draw(shown, rowsChanged);
}

void SdlWindow::ShowMessage(const std::string& text, uint64_t forMs) {
    if (state_ != nullptr) showMessage(*state_, text, forMs);
}

void SdlWindow::ShowMark(const std::string& mark) {
    if (state_ == nullptr) return;
    state_->messages.SetMark(mark);
    if (state_->messages.ChangedSinceAsked() && state_->window != nullptr) redraw(*state_);
}

std::string SdlWindow::MessageText() const { return state_ == nullptr ? "" : state_->messages.Text(); }

void SdlWindow::ShowPausedInTitle(bool paused) {
    if (IsOpen()) SDL_SetWindowTitle(state_->window, paused ? "Farrowick - Paused" : "Farrowick");
}

void SdlWindow::PollEvents(WindowEvents& events) {
    if (!IsOpen()) return;
    HostWindow& host = *state_;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT: events.quit = true; break;
        case SDL_WINDOWEVENT: handleWindowEvent(host, event.window, events); break;
        case SDL_KEYDOWN: handleKeyDown(host, event.key, events); break;
        case SDL_MOUSEMOTION: showPointer(true); break;
        case SDL_TEXTINPUT:
            if (!textIsTyped(host)) break;
            for (KeyText& key : KeyTextsForTypedText(event.text.text)) events.keys.push_back(std::move(key));
            break;
        default: HandleGamepadEvent(host.gamepads, event, host.seams.milliseconds(), events.keys); break;
        }
    }
    RepeatGamepadKeys(host.gamepads, host.seams.milliseconds(), events.keys);
    // A message that appeared or went shows at once, also on a still picture.
    host.messages.Showing(host.seams.milliseconds());
    if (host.messages.ChangedSinceAsked()) redraw(host);
}

void SdlWindow::WaitForEvents(WindowEvents& events, int timeoutMs) {
    if (!IsOpen()) return;
    state_->seams.waitForEvent(timeoutMs);
    PollEvents(events);
}

void SdlWindow::SaveScreenshotOfLastPicture() {
    if (state_ == nullptr) return;
    HostWindow& host = *state_;
    if (host.gamePicture == nullptr) {
        std::fprintf(stderr, "farrowick: no picture to save yet\n");
        return;
    }
    const std::vector<uint8_t> png = PicturePngBytes(host.gamePicture);
    std::string name;
    const int failure = png.empty() ? EIO
                                    : SaveScreenshotFile({reinterpret_cast<const char*>(png.data()), png.size()}, name,
                                                         host.savesFolder);
    if (failure == EEXIST) {
        std::fprintf(stderr, "farrowick: no free screenshot name left (%s to %s are taken)\n",
                     ScreenshotFileName(1).c_str(), ScreenshotFileName(lastScreenshotNumber).c_str());
        showMessage(host, "No free screenshot name left in this folder");
        return;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(name, error);
    const std::string shown = error ? name : full.string();
    const std::string said = failure == 0 ? "Saved " + shown : "Cannot save " + shown + ": " + FileErrorText(failure);
    std::fprintf(stderr, "farrowick: %s\n", said.c_str());
    showMessage(host, said);
}
