// The host window under SDL's dummy video driver: pictures, letterbox, keys, screenshots.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_format/key_text.h"
#include "host_interface/sharp_scaler.h"
#include "hosts/sdl/video_driver.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_layout.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

namespace {

// Every test that opens a window shares this object, so each must leave it closed for the next.
// The layout and driver-name tests call plain functions and need no window. The others go through
// Open, then queue events with SDL_PushEvent and read them back in one PollEvents call, or hand a
// picture to Present and look at SDL's own window or the files written.
SdlWindow testWindow; // the one window of the tests, opened and closed by each

namespace fs = std::filesystem;

// Filled means the largest 4:3 rectangle, centred: 1920 x 1080 is limited by its height, 1080 * 4
// / 3 = 1440 wide, with (1920 - 1440) / 2 = 240 left over on each side. Whole scales keep a
// multiple of 800 x 600, but a window too small for even one falls back to the filled rectangle.
// Fractions are cut off, so 799 wide gives 599 high, and an empty or negative size gives the
// default rectangle.
TEST(WindowLayout, PictureFillsAt4by3OrKeepsWholeScales) {
    struct Case {
        int w, h;
        PictureRect filled, whole;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {1600, 1200, {0, 0, 1600, 1200}, {0, 0, 1600, 1200}},
        {1920, 1080, {240, 0, 1440, 1080}, {560, 240, 800, 600}}, // twice does not fit 1080 high
        {2560, 1440, {320, 0, 1920, 1440}, {480, 120, 1600, 1200}},
        {1024, 768, {0, 0, 1024, 768}, {112, 84, 800, 600}},
        {3840, 2160, {480, 0, 2880, 2160}, {720, 180, 2400, 1800}},
        {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}}, // smaller than the picture: 4:3 filling it
        {799, 600, {0, 0, 799, 599}, {0, 0, 799, 599}},
        {400, 600, {0, 150, 400, 300}, {0, 150, 400, 300}}, // tall: bars above and below
        {1000, 500, {167, 0, 666, 500}, {167, 0, 666, 500}}, // wide: bars left and right
        {0, 0, {}, {}},
        {-5, 600, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureRectIn(c.w, c.h, false), c.filled) << c.w << " x " << c.h << " filled";
        EXPECT_EQ(PictureRectIn(c.w, c.h, true), c.whole) << c.w << " x " << c.h << " whole scales";
    }
}

// The scale is rounded up, so 1440 / 800 = 1.8 gives 2, and below the picture's own size it is
// still 1. That is why 640 x 480 answers 1 and yet is no whole scale: the two functions have to be
// asked separately.
TEST(WindowLayout, SharpScaleGoesUpToTheNextWholeMultiple) {
    EXPECT_EQ(WholeScaleAtOrAbove({0, 0, 1440, 1080}), 2);
    EXPECT_EQ(WholeScaleAtOrAbove({0, 0, 2880, 2160}), 4);
    EXPECT_EQ(WholeScaleAtOrAbove({0, 0, 1600, 1200}), 2);
    EXPECT_EQ(WholeScaleAtOrAbove({0, 0, 640, 480}), 1);
    EXPECT_TRUE(IsWholeScale({0, 0, 1600, 1200}));
    EXPECT_FALSE(IsWholeScale({0, 0, 1440, 1080}));
    EXPECT_FALSE(IsWholeScale({0, 0, 640, 480}));
}

TEST(WindowLayout, StartScaleFitsTheDesktopAndCtrlKeysStepIt) {
    // Both sides must fit: 1920 x 1050 has the width for twice 800 but not the height for twice
    // 600, so it stays at 1. A desktop too small for even one still gets 1, never 0.
    EXPECT_EQ(LargestScaleThatFits(1024, 768), 1);
    EXPECT_EQ(LargestScaleThatFits(1920, 1050), 1);
    EXPECT_EQ(LargestScaleThatFits(2560, 1400), 2);
    EXPECT_EQ(LargestScaleThatFits(3840, 2100), 3);
    EXPECT_EQ(LargestScaleThatFits(640, 480), 1);
    struct Step {
        int w, h, step, most, expected;
    };
    // The size is rounded to the nearest scale before the step: 1000 / 800 = 1.25 counts as 1 and
    // steps up to 2, while 1300 / 800 = 1.625 counts as 2 and steps down to 1. The result is then
    // held between 1 and the largest scale, even when the window already exceeds it, as in the
    // last case.
    const Step steps[] = {
        {800, 600, +1, 3, 2},   {1600, 1200, -1, 3, 1}, {2400, 1800, +1, 3, 3}, // at the largest: stays
        {800, 600, -1, 3, 1},   {1000, 750, +1, 3, 2},  {1300, 975, -1, 3, 1},  // resized by hand: from the nearest
        {300, 225, -1, 3, 1},   {1600, 1200, +1, 1, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SteppedScale(s.w, s.h, s.step, s.most), s.expected) << s.w << " x " << s.h << " step " << s.step;
    }
}

TEST(VideoDrivers, OnlyDriversThatShowSomethingUnlessAskedFor) {
    EXPECT_TRUE(VideoDriverShowsNothing("offscreen"));
    EXPECT_TRUE(VideoDriverShowsNothing("dummy"));
    EXPECT_FALSE(VideoDriverShowsNothing("x11"));
    EXPECT_FALSE(VideoDriverShowsNothing("wayland"));
    // The asked-for value is a comma-separated list, compared without regard to case or to the
    // blank after a comma, and by whole names, so "offscreens" does not ask for "offscreen". Null
    // and empty both count as not asked.
    EXPECT_TRUE(VideoDriverAskedFor("dummy", "dummy"));
    EXPECT_TRUE(VideoDriverAskedFor("OffScreen", "offscreen"));
    EXPECT_TRUE(VideoDriverAskedFor("wayland, offscreen", "offscreen"));
    EXPECT_FALSE(VideoDriverAskedFor(nullptr, "offscreen"));
    EXPECT_FALSE(VideoDriverAskedFor("", "offscreen"));
    EXPECT_FALSE(VideoDriverAskedFor("x11", "offscreen"));
    EXPECT_FALSE(VideoDriverAskedFor("offscreens", "offscreen"));
    const std::string message = NoDisplayMessage("offscreen");
    EXPECT_NE(message.find("--headless"), std::string::npos);
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

TEST(WindowWithoutDisplay, OpenFailsWithOneLineNamingHeadless) {
    for (const char* driver : {"no-such-driver", static_cast<const char*>(nullptr)}) {
        // No display at all: SDL would fall back to a driver that shows nothing.
        const ScopedEnv video("SDL_VIDEODRIVER", driver), display("DISPLAY", nullptr),
            wayland("WAYLAND_DISPLAY", nullptr);
        // Only Open runs under the capture, and it ends before any branch is taken, because
        // googletest allows one stderr capture at a time and the next pass starts another.
        testing::internal::CaptureStderr();
        const bool opened = testWindow.Open({});
        const std::string message = testing::internal::GetCapturedStderr();
        // With no driver named, SDL may still find a real one, so success is accepted on that pass
        // only. The window has to be closed here, since the rest of the loop body is skipped.
        if (opened && driver == nullptr) { // a console with a display of its own
            testWindow.Close();
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_NE(message.find("--headless"), std::string::npos) << message;
        // Exactly one newline: a second message from a later step of the failed Open would fail
        // here.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_FALSE(testWindow.IsOpen());
        WindowEvents events;
        testWindow.PollEvents(events); // harmless without a window
        testWindow.Close();
    }
}

// The window opened on the dummy driver in an empty current directory of its own.
class OpenedWindow : public ScratchFolder {
protected:
    // The folder comes first, so that the window is opened with the scratch folder already in
    // place. If the assertion fails, googletest skips the test body but still runs TearDown, so
    // Close must also cope with a window that never opened.
    void SetUp() override {
        ScratchFolder::SetUp();
        ASSERT_TRUE(testWindow.Open({}));
    }
    // Undoes SetUp in reverse. A test may have closed the window itself, so Close has to accept a
    // second call.
    void TearDown() override {
        testWindow.Close();
        ScratchFolder::TearDown();
    }
    // As a member it is set while the fixture is constructed, before SetUp opens the window, and
    // lasts until after TearDown has closed it.
    const ScopedEnv videoDriver = ScopedEnv::Defaulted("SDL_VIDEODRIVER", "dummy");
    // The modifiers travel in the event alone. Pushing an event does not change what
    // SDL_GetModState returns, so a test that needs Ctrl held while the events are read must also
    // call SDL_SetModState. The zeroed event leaves the repeat count at 0, which makes it a first
    // press.
    static void pushKeyDown(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    // SDL reports a typed character as a press followed by its text, so callers push the key first
    // and the text after it. The copy is cut to the event's fixed buffer and stays terminated.
    static void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        SDL_PushEvent(&event);
    }
    // Starts from fresh WindowEvents each time, so a result holds only what was queued since the
    // last poll.
    static WindowEvents poll() {
        WindowEvents events;
        testWindow.PollEvents(events);
        return events;
    }
};

TEST_F(OpenedWindow, PresentsPicturesAndClosesOnQuit) {
    EXPECT_TRUE(testWindow.IsOpen());
    // SDL counts window ids from 1 each time its video subsystem starts, so this finds the window
    // only while Close also shuts that subsystem down between tests.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Farrowick");
    std::vector<uint32_t> picture(800 * 600);
    for (uint32_t colour : {0x000000u, 0xFF8000u, 0x00FFFFu}) {
        std::fill(picture.begin(), picture.end(), colour);
        testWindow.Present(picture.data());
    }
    // Polled once before the quit is pushed, to show that opening and presenting alone do not ask
    // to quit.
    EXPECT_FALSE(poll().quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(poll().quit);
    testWindow.Close();
    EXPECT_FALSE(testWindow.IsOpen());
}

TEST_F(OpenedWindow, KeysComeInTypedOrderEachPressOnce) {
    // "~": its press brings nothing, its text is the key.
    pushKeyDown(SDLK_BACKQUOTE, KMOD_SHIFT);
    pushText("~");
    pushKeyDown(SDLK_SPACE);
    pushText(" ");
    pushKeyDown(SDLK_UP);
    // Ctrl with a letter brings no text, so this key must come from the press itself: b is the
    // second letter, hence "\x02". The shifted b below must wait for its text, or it would arrive
    // twice.
    pushKeyDown(SDLK_b, KMOD_LCTRL);
    pushKeyDown(SDLK_b, KMOD_SHIFT);
    pushText("B");
    pushKeyDown(SDLK_RETURN);
    pushKeyDown(SDLK_ESCAPE);
    const WindowEvents events = poll();
    // Ten events make seven keys. The arrow is a zero byte followed by its BIOS scan code, 0x48,
    // which is the letter H.
    EXPECT_EQ(events.keys, (std::vector<KeyText>{"~", " ", KeyText{'\0', 'H'}, "\x02", "B", "\r", "\x1b"}));
    EXPECT_FALSE(events.quit);
}

TEST_F(OpenedWindow, FullscreenKeysToggleAndAreNotReported) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    // Desktop fullscreen includes this bit in its flag value, so the test holds for either kind of
    // fullscreen.
    const auto fullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    EXPECT_FALSE(fullscreen());
    pushKeyDown(SDLK_F11);
    WindowEvents events = poll();
    EXPECT_TRUE(events.keys.empty());
    EXPECT_TRUE(fullscreen());
    EXPECT_EQ(events.fullscreenNow, true);
    // Leaves with the other shortcut than the one that entered, so both must toggle the same
    // state.
    pushKeyDown(SDLK_RETURN, KMOD_LALT);
    events = poll();
    EXPECT_TRUE(events.keys.empty());
    EXPECT_FALSE(fullscreen());
    EXPECT_EQ(events.fullscreenNow, false);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800) << "back to the window's own size";
    EXPECT_EQ(h, 600);
}

TEST_F(OpenedWindow, CtrlMinusShrinksTheWindowByAWholeScaleAndPauseIsReported) {
    // Reopened at scale 2, 1600 x 1200, because a step down from scale 1 would be held at 1 and
    // show nothing.
    testWindow.Close();
    ASSERT_TRUE(testWindow.Open({false, 2, false}));
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    pushKeyDown(SDLK_MINUS, KMOD_LCTRL);
    pushText("-"); // the text some hosts send with Ctrl+-: not a key for the game
    pushKeyDown(SDLK_PAUSE);
    // Ctrl is still down as the events are read, unlike in the next test. This state belongs to
    // SDL and not to the event queue, so it is cleared again right after the poll, or it would
    // leak into later tests.
    SDL_SetModState(KMOD_LCTRL);
    const WindowEvents events = poll();
    SDL_SetModState(KMOD_NONE);
    EXPECT_TRUE(events.keys.empty());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(events.scaleNow, 1);
    EXPECT_TRUE(events.pausePressed);
}

// The text a host key's press brings (Ctrl+= types "=") never reaches the
// game, also when Ctrl is up again by the time the events are read, as after
// a quick press; the keys the window takes bring no key either.
TEST_F(OpenedWindow, TheWindowsOwnKeysBringNoKeyOfTheGame) {
    struct Case {
        SDL_Keycode key;
        uint16_t modifiers;
        const char* text;
    };
    const Case cases[] = {
        {SDLK_EQUALS, KMOD_LCTRL, "="}, {SDLK_MINUS, KMOD_RCTRL, "-"},  {SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT, "+"},
        {SDLK_PLUS, KMOD_LCTRL, "+"},   {SDLK_KP_PLUS, KMOD_LCTRL, "+"}, {SDLK_KP_MINUS, KMOD_LCTRL, "-"},
        {SDLK_F9, KMOD_NONE, ""},       {SDLK_F12, KMOD_NONE, ""},       {SDLK_PAUSE, KMOD_NONE, ""},
        {SDLK_F11, KMOD_NONE, ""},      {SDLK_RETURN, KMOD_LALT, ""},
    };
    // Some of these keys may make the window print a line; the capture keeps that out of the
    // test's output and is thrown away at the end.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SDL_SetModState(KMOD_NONE); // let go before the poll
        pushKeyDown(c.key, c.modifiers);
        if (*c.text != '\0') pushText(c.text);
        // Dropping a host key's text must not outlast that key. F9 and the others without text are
        // the hard cases: if the window simply dropped the next text to come, this "b" would be
        // lost.
        pushKeyDown(SDLK_b);
        pushText("b"); // the next key is the game's again
        const WindowEvents events = poll();
        EXPECT_EQ(events.keys, std::vector<KeyText>{"b"}) << c.key << " with " << c.modifiers;
        // F11 and Alt+Enter leave the window fullscreen. Without this step back, the Alt+Enter
        // case would only leave the fullscreen that F11 had entered.
        if (events.fullscreenNow == true) {
            pushKeyDown(SDLK_F11);
            poll();
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(OpenedWindow, F12SavesTheLastPictureUnderTheFirstFreeNumber) {
    pushKeyDown(SDLK_F12); // nothing presented yet: nothing written
    EXPECT_TRUE(poll().keys.empty());
    EXPECT_FALSE(fs::exists("farrowick-0001.png"));

    std::vector<uint32_t> picture(800 * 600, 0x123456u);
    testWindow.Present(picture.data());
    // Takes a number in the middle, so the search must go past an existing file and not just count
    // its own saves. The five bytes are checked at the end to show the file was not overwritten.
    writeBytes("farrowick-0003.png", "taken");
    testing::internal::CaptureStderr();
    // All three presses are read by one poll, so each save must already see the file of the one
    // before: 1, 2, then 4.
    for (int i = 0; i < 3; ++i) pushKeyDown(SDLK_F12);
    EXPECT_TRUE(poll().keys.empty());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Saved " + (fs::current_path() / "farrowick-0004.png").string() + "\n"), std::string::npos)
        << said;
    for (const char* name : {"farrowick-0001.png", "farrowick-0002.png", "farrowick-0004.png"}) {
        EXPECT_TRUE(fs::exists(name)) << name;
        // A PNG's signature alone is 8 bytes, so anything larger has content after it.
        EXPECT_GT(fs::file_size(name), 8u) << name;
    }
    EXPECT_EQ(fs::file_size("farrowick-0003.png"), 5u);
}

// A picture drawn over the last one with its changed rows shows in the
// window as the whole picture drawn afresh would: filled at 4:3, between
// whole scales and at one, with a pixel changed at either end of a row, a
// row of one colour and a row changed whole.
TEST_F(OpenedWindow, ChangedRowsShowAsTheWholePictureWould) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> picture(800 * 600);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = (i / 800) % 7 == 0 ? 0x0000AAu : (i % 13 < 4 ? 0xFFFFFFu : 0);
    // The filled rectangles are 1440 x 1080 at scale 1.8, 933 x 700 at about 1.17, and 800 x 600
    // at exactly 1.
    for (const auto& [w, h] : {std::pair{1440, 1080}, std::pair{1001, 700}, std::pair{800, 600}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SDL_SetWindowSize(window, w, h);
        // Lets the window take in its new size before anything is drawn at it.
        poll();
        testWindow.Present(picture.data());
        std::vector<uint8_t> rowsChanged(600, 0);
        for (const auto& [x, y] : {std::pair{0, 10}, std::pair{799, 11}, std::pair{400, 300}, std::pair{3, 599}}) {
            // The picture is carried over from size to size. XOR changes these pixels on every
            // pass, whereas rows 200 and 201 already hold their colours from the second pass on
            // and are then flagged without a change.
            picture[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] ^= 0x00FF00u;
            rowsChanged[static_cast<size_t>(y)] = 1;
        }
        std::fill_n(picture.begin() + 200 * 800, 800, 0x445566u);
        std::fill_n(picture.begin() + 201 * 800, 800, 0x00FF00u);
        rowsChanged[200] = rowsChanged[201] = 1;
        rowsChanged[450] = 1; // flagged, but the same
        testWindow.Present(picture.data(), rowsChanged.data());

        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        // The comparison below reads the surface as 32-bit pixels with red, green and blue in the
        // low 24 bits, so any other format has to stop the test here.
        ASSERT_EQ(surface->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888));
        const PictureRect r = PictureRectIn(surface->w, surface->h, false);
        // The reference is scaled from the whole picture in one go, without the changed rows.
        // Prepare fixes both sizes and must come before Scale, whose last argument is the output's
        // row length in pixels.
        SharpScaler whole;
        whole.Prepare(800, 600, r.w, r.h);
        std::vector<uint32_t> expected(static_cast<size_t>(r.w) * r.h);
        whole.Scale(picture.data(), expected.data(), r.w);
        // SDL gives the pitch in bytes, and it can exceed the visible width, so rows are stepped
        // by it and not by the surface's width.
        const int pitch = surface->pitch / 4;
        for (int y = 0; y < r.h; ++y) {
            const uint32_t* row = static_cast<const uint32_t*>(surface->pixels) + (r.y + y) * pitch + r.x;
            for (int x = 0; x < r.w; ++x)
                ASSERT_EQ(row[x] & 0xFFFFFFu, expected[static_cast<size_t>(y) * r.w + x]) << x << "," << y;
        }
    }
}

} // namespace
