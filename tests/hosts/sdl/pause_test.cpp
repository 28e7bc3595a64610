// A pause holds the machine where the window keeps step with real time
// (PaceTo) until it ends, shows itself on a copy of the picture and in the
// title, and keeps the game's keys and video memory out of it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/paused_picture.h"
#include "hosts/sdl/window.h"
#include "kit/video_state.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/stepped_clock.h"

namespace {

namespace fs = std::filesystem;

// What the test's stand-in for the wait saw and does: at the wait given, it
// brings the event that ends the pause, with a key the game must not get.
struct PauseScript {
    int waits = 0;
    int endAtWait = 2;
    int stopAtWait = 0; // the run is asked to stop from outside then
    bool stopAsked = false;
    SDL_Event ending{};
    std::string titleWhilePaused;
};
PauseScript pauseScript;

void pushEvent(SDL_Event event) { SDL_PushEvent(&event); }

SDL_Event windowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

class PausedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/farrowick-pause-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config = pattern;
        configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", config.string());
        pauseScript = {};
        waitForEvent = [](int) {
            ++pauseScript.waits;
            if (pauseScript.waits == pauseScript.stopAtWait) pauseScript.stopAsked = true;
            // A pause that nothing ends is closed after many waits: a fault
            // fails the test instead of hanging it.
            if (pauseScript.waits == 50) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
            if (SDL_Window* window = SDL_GetWindowFromID(1)) pauseScript.titleWhilePaused = SDL_GetWindowTitle(window);
            if (pauseScript.waits == pauseScript.endAtWait) {
                SDL_Event text{};
                text.type = SDL_TEXTINPUT;
                SDL_strlcpy(text.text.text, "x", sizeof text.text.text);
                SDL_PushEvent(&text);
                SDL_PushEvent(&pauseScript.ending);
            }
        };
        card->memory.fill(7);
    }
    void TearDown() override {
        host.reset();
        configHome.reset();
        fs::remove_all(config);
    }
    void open(std::function<bool()> stopAsked = nullptr) {
        // Real time on the test's own clock: the window waits for none.
        auto window =
            std::make_unique<SdlHost>(realTime.clock(), WindowSeams{SdlWindowSeams().milliseconds, waitForEvent});
        WindowHostOptions options{false, 1, true, false};
        options.stopAsked = std::move(stopAsked);
        ASSERT_TRUE(window->Open(options, SettingsFilePath()));
        host = std::move(window);
    }
    // Two refreshes, as the machine makes them: the keys that came with the
    // first and the second (whose PaceTo holds a pause the first brought).
    std::vector<ArrivingKey> refresh() {
        std::vector<ArrivingKey> keys;
        host->PaceTo(0);
        host->Refresh(1, 1, 16'666'667, *card, keys);
        host->PaceTo(16'666'667);
        host->Refresh(2, 2, 33'333'333, *card, keys);
        return keys;
    }
    const std::unique_ptr<VideoState> card = std::make_unique<VideoState>(); // the picture the host is handed
    const ScopedEnv videoDriver = ScopedEnv::Defaulted("SDL_VIDEODRIVER", "dummy");
    const ScopedEnv audioDriver = ScopedEnv::Defaulted("SDL_AUDIODRIVER", "dummy");
    const SteppedRealClock realTime;
    fs::path config;
    std::unique_ptr<ScopedEnv> configHome;
    std::unique_ptr<HostServices> host;
    void (*waitForEvent)(int) = nullptr; // the test's stand-in for the wait
};

TEST_F(PausedWindow, LosingFocusPausesUntilItComesBack) {
    open();
    const auto memoryBefore = card->memory;
    pauseScript.ending = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(refresh().empty()) << "the key typed while paused is not the game's";
    EXPECT_EQ(pauseScript.waits, 2);
    EXPECT_EQ(pauseScript.titleWhilePaused, "Farrowick - Paused");
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(1)), "Farrowick");
    EXPECT_EQ(card->memory, memoryBefore) << "the pause is the host's, not the card's";
    EXPECT_FALSE(host->Closed());
}

TEST_F(PausedWindow, MinimisingPausesAndClosingEndsThePause) {
    open();
    pauseScript.ending.type = SDL_QUIT;
    pushEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    refresh();
    EXPECT_EQ(pauseScript.waits, 2);
    EXPECT_TRUE(host->Closed());
}

// A signal while paused (the terminal closed while the window had no focus):
// the pause lets go, and the window counts as closed, so the run ends.
TEST_F(PausedWindow, AStopAskedFromOutsideEndsThePause) {
    open([] { return pauseScript.stopAsked; });
    pauseScript.endAtWait = 0; // nothing in the window ends the pause
    pauseScript.stopAtWait = 2;
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    refresh();
    EXPECT_EQ(pauseScript.waits, 2);
    EXPECT_TRUE(host->Closed());
}

TEST_F(PausedWindow, ThePauseKeyPausesUntilPressedAgain) {
    open();
    pauseScript.ending = keyDown(SDLK_PAUSE);
    pauseScript.endAtWait = 3;
    pushEvent(keyDown(SDLK_PAUSE));
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); // focus does not end a pause by the key
    refresh();
    EXPECT_EQ(pauseScript.waits, 3);
}

TEST_F(PausedWindow, TheSettingKeepsTheGameGoingWithoutFocus) {
    fs::create_directories(config / "farrowick");
    writeBytes(config / "farrowick/farrowick.conf", "pause-on-focus-loss = no\n");
    open();
    pushEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    refresh();
    EXPECT_EQ(pauseScript.waits, 0);
}

TEST(PausedPicture, DimsTheLastPictureAndWritesPausedOverItsMiddle) {
    const std::vector<uint32_t> picture(800 * 600, 0xC08040u);
    std::vector<uint32_t> paused;
    DrawPausedPicture(picture.data(), paused);
    ASSERT_EQ(paused.size(), picture.size());
    EXPECT_EQ(paused[0], Dimmed(0xC08040u));
    EXPECT_EQ(Dimmed(0xC08040u), 0x483018u);
    EXPECT_EQ(Dimmed(0xFFFFFFu), 0x5E5E5Eu);
    size_t white = 0, shadow = 0, outsideTheMiddle = 0;
    for (size_t i = 0; i < paused.size(); ++i) {
        const size_t x = i % 800, y = i / 800;
        const bool middle = x >= 250 && x < 550 && y >= 260 && y < 340;
        if (paused[i] == 0xFFFFFFu) ++white;
        if (paused[i] == 0) ++shadow;
        if (!middle && paused[i] != Dimmed(0xC08040u)) ++outsideTheMiddle;
    }
    EXPECT_GT(white, 1000u) << "six letters, four times the font's size";
    EXPECT_GT(shadow, 100u);
    EXPECT_EQ(outsideTheMiddle, 0u);
    EXPECT_EQ(picture[0], 0xC08040u) << "the game's picture is left as it was";
}

} // namespace
