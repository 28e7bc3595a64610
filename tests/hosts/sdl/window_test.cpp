// The host window under SDL's dummy video driver: pictures, letterbox, keys, screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/key_text.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_layout.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowLayout, PictureIsLetterboxedAtWholeScaleOrLargest4by3) {
    struct Case {
        int w, h;
        PictureRect expected;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1600, 1200, {0, 0, 1600, 1200}},
        {1920, 1080, {560, 240, 800, 600}}, // twice does not fit 1080 high
        {2560, 1440, {480, 120, 1600, 1200}},
        {1024, 768, {112, 84, 800, 600}},
        {3840, 2160, {720, 180, 2400, 1800}},
        {640, 480, {0, 0, 640, 480}},        // smaller than the picture: 4:3 filling it
        {799, 600, {0, 0, 799, 599}},
        {400, 600, {0, 150, 400, 300}},      // tall window: bars above and below
        {1000, 500, {167, 0, 666, 500}},     // wide window: bars left and right
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureRect r = LetterboxRect(c.w, c.h);
        EXPECT_EQ(r, c.expected) << c.w << " x " << c.h << " gave " << r.x << "," << r.y << " " << r.w
                                 << " x " << r.h;
    }
}

TEST(WindowLayout, StartScaleIsTheLargestThatFitsTheDesktop) {
    EXPECT_EQ(LargestScaleThatFits(1024, 768), 1);
    EXPECT_EQ(LargestScaleThatFits(1920, 1050), 1);
    EXPECT_EQ(LargestScaleThatFits(2560, 1400), 2);
    EXPECT_EQ(LargestScaleThatFits(3840, 2100), 3);
    EXPECT_EQ(LargestScaleThatFits(640, 480), 1);
}

TEST(WindowWithoutDisplay, OpenFailsWithAMessage) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenWindow({}));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("cannot open a window"), std::string::npos) << message;
    EXPECT_FALSE(WindowIsOpen());
    WindowEvents events;
    PollWindowEvents(events); // harmless without a window
    CloseWindow();
    if (previous != nullptr) {
        setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

// The window opened on the dummy driver in an empty current directory of its own.
class OpenedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        previousDirectory = fs::current_path();
        char pattern[] = "/tmp/farrowick-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        fs::current_path(directory);
        ASSERT_TRUE(OpenWindow({}));
    }
    void TearDown() override {
        CloseWindow();
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
    }
    static void pushKeyDown(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    static void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        SDL_PushEvent(&event);
    }
    static WindowEvents poll() {
        WindowEvents events;
        PollWindowEvents(events);
        return events;
    }
    fs::path previousDirectory;
    fs::path directory;
};

TEST_F(OpenedWindow, PresentsPicturesAndClosesOnQuit) {
    EXPECT_TRUE(WindowIsOpen());
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Farrowick");
    std::vector<uint32_t> picture(800 * 600);
    for (uint32_t colour : {0x000000u, 0xFF8000u, 0x00FFFFu}) {
        std::fill(picture.begin(), picture.end(), colour);
        PresentPicture(picture.data());
    }
    EXPECT_FALSE(poll().quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(poll().quit);
    CloseWindow();
    EXPECT_FALSE(WindowIsOpen());
}

TEST_F(OpenedWindow, KeysComeInTypedOrderEachPressOnce) {
    // "~": its press brings nothing, its text is the key.
    pushKeyDown(SDLK_BACKQUOTE, KMOD_SHIFT);
    pushText("~");
    pushKeyDown(SDLK_SPACE);
    pushText(" ");
    pushKeyDown(SDLK_UP);
    pushKeyDown(SDLK_b, KMOD_LCTRL);
    pushKeyDown(SDLK_b, KMOD_SHIFT);
    pushText("B");
    pushKeyDown(SDLK_RETURN);
    pushKeyDown(SDLK_ESCAPE);
    const WindowEvents events = poll();
    EXPECT_EQ(events.keys, (std::vector<KeyText>{"~", " ", KeyText{'\0', 'H'}, "\x02", "B", "\r", "\x1b"}));
    EXPECT_FALSE(events.quit);
}

TEST_F(OpenedWindow, FullscreenKeysToggleAndAreNotReported) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const auto fullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    EXPECT_FALSE(fullscreen());
    pushKeyDown(SDLK_F11);
    EXPECT_TRUE(poll().keys.empty());
    EXPECT_TRUE(fullscreen());
    pushKeyDown(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(poll().keys.empty());
    EXPECT_FALSE(fullscreen());
}

TEST_F(OpenedWindow, F12SavesTheLastPictureUnderTheFirstFreeNumber) {
    pushKeyDown(SDLK_F12); // nothing presented yet: nothing written
    EXPECT_TRUE(poll().keys.empty());
    EXPECT_FALSE(fs::exists("farrowick-0001.png"));

    std::vector<uint32_t> picture(800 * 600, 0x123456u);
    PresentPicture(picture.data());
    std::ofstream("farrowick-0003.png") << "taken";
    for (int i = 0; i < 3; ++i) pushKeyDown(SDLK_F12);
    EXPECT_TRUE(poll().keys.empty());
    for (const char* name : {"farrowick-0001.png", "farrowick-0002.png", "farrowick-0004.png"}) {
        EXPECT_TRUE(fs::exists(name)) << name;
        EXPECT_GT(fs::file_size(name), 8u) << name;
    }
    EXPECT_EQ(fs::file_size("farrowick-0003.png"), 5u);
}

} // namespace
