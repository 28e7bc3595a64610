// What the window says and where it goes: messages drawn over a copy of the
// picture for two seconds, a screenshot of the game's picture under the pause,
// a scale that does not fit said so, a window kept on the screen, and a
// DISPLAY where no X server answers named.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/clip_maker.h"
#include "hosts/sdl/video_driver.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_layout.h"
#include "hosts/sdl/window_messages.h"
#include "support/png_pixels.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

// The size of the pictures handed in below, kept row by row: the pixel at x, y has the index y *
// 800 + x.
constexpr size_t pixels = 800 * 600;

TEST(WindowMessageDrawing, CoversACopyForTwoSecondsAndLeavesThePictureAlone) {
    WindowMessages messages;
    const std::vector<uint32_t> picture(pixels, 0x808080u);
    // One byte for each row, 0 for unchanged. Over takes the pointer by reference and may turn it
    // to marks of its own; without a message it leaves it alone, as checked next.
    std::vector<uint8_t> rows(600, 0);
    const uint8_t* rowsChanged = rows.data();
    EXPECT_EQ(messages.Over(picture.data(), 0, rowsChanged), picture.data()) << "no message: the picture itself";
    EXPECT_EQ(rowsChanged, rows.data());

    // Shown at 1000 ms, so the message holds for times up to 2999 and is gone at 3000.
    messages.Show("Saved /somewhere/farrowick-0001.png", 1000);
    // Asking also clears the answer, so a second question without a new change gets false.
    EXPECT_TRUE(messages.ChangedSinceAsked());
    EXPECT_FALSE(messages.ChangedSinceAsked());
    const uint32_t* shown = messages.Over(picture.data(), 2999, rowsChanged);
    ASSERT_NE(shown, picture.data());
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint32_t p) { return p == 0x808080u; }));
    int white = 0, dimmed = 0, marked = 0, firstMarked = -1;
    for (size_t i = 0; i < pixels; ++i) {
        white += shown[i] == 0xFFFFFFu;
        // The band dims the picture to a quarter: 0x80 in each channel becomes 0x20.
        dimmed += shown[i] == 0x202020u;
    }
    for (int y = 0; y < 600; ++y) {
        // Adds the marks themselves, so the exact count below also needs each mark to be 1.
        marked += rowsChanged[y];
        if (rowsChanged[y] != 0 && firstMarked < 0) firstMarked = y;
    }
    EXPECT_GT(white, 200) << "the text";
    // The band has 800 * 44 = 35200 pixels; the text takes some of them, so 16000 is a loose lower
    // bound.
    EXPECT_GT(dimmed, 800 * 20) << "the band under it";
    // 28 rows for one line of text and 16 more make 44, the height WindowMessageHeight gives for
    // one line.
    EXPECT_EQ(marked, 14 * 2 + 16) << "the band's rows are drawn again";
    // Takes the marked rows as one block from firstMarked on; every pixel above and below it must
    // be the picture's own.
    for (int y = 0; y < 600; ++y)
        if (y < firstMarked || y >= firstMarked + marked) {
            for (int x = 0; x < 800; ++x) ASSERT_EQ(shown[y * 800 + x], 0x808080u) << "the picture's, outside the band";
        }

    EXPECT_TRUE(messages.Showing(2999));
    EXPECT_FALSE(messages.Showing(3000)) << "two seconds";
    // ChangedSinceAsked is given no time. Showing(3000) just before is the first call here with a
    // time past the end, so the order of these two lines matters.
    EXPECT_TRUE(messages.ChangedSinceAsked()) << "the window draws the picture again without it";
    EXPECT_EQ(messages.Over(picture.data(), 3000, rowsChanged), picture.data());
}

// A long message keeps its verb and the file's name, and loses the middle of
// the path; a reason goes on a line of its own.
TEST(WindowMessageDrawing, LongMessagesLoseTheMiddleOfThePathOnly) {
    // With 200 letters in its middle this path cannot fit a line of 49 characters.
    const std::string folder = "/home/player/" + std::string(200, 'x') + "/farrowick";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Shortened lines fill the width exactly. "Saving the last 30 seconds as " takes 30 of the 49
    // characters, which leaves 19 for the path: 4 from its start, 3 dots and 12 from its end, so
    // even the file's name loses its beginning. The text of 60 letters has no path to shorten and
    // is cut at its end, 46 letters and 3 dots.
    const Case cases[] = {
        {"Saved /tmp/farrowick-0001.png", {"Saved /tmp/farrowick-0001.png"}},
        {"Saved " + folder + "/farrowick-0001.png", {"Saved /home/player/xxxxxxxx.../farrowick-0001.png"}},
        {"Cannot save " + folder + "/farrowick-0001.gif: Permission denied",
         {"Cannot save /home/player/xx.../farrowick-0001.gif", "Permission denied"}},
        {"Saving the last 30 seconds as " + folder + "/farrowick-0012.gif",
         {"Saving the last 30 seconds as /hom...ick-0012.gif"}},
        {"Cannot save /tmp/farrowick-0001.png: No space left on device",
         {"Cannot save /tmp/farrowick-0001.png", "No space left on device"}},
        {std::string(60, 'w'), {std::string(46, 'w') + "..."}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = MessageLines(c.text, 49);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const std::string& line : lines) EXPECT_LE(line.size(), 49u) << line;
    }
    EXPECT_EQ(WindowMessageHeight("Saved /tmp/a.png"), 14 * 2 + 16);
    // Two lines of 28 rows, 4 more, and the same 16 as for one line: 76 in all.
    EXPECT_EQ(WindowMessageHeight("Cannot save " + folder + "/a.png: Permission denied"), 2 * 14 * 2 + 4 + 16);
}

// The message goes where the picture has least to show: not over the bike
// at the foot, nor over the game's lines at the top.
TEST(WindowMessageDrawing, GoesWhereItCoversLeast) {
    // Paints every third pixel from x = 100 to 697, that is 200 in each row from top up to but not
    // including bottom.
    const auto drawnAt = [](std::vector<uint32_t>& picture, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 100; x < 700; x += 3) picture[static_cast<size_t>(y) * 800 + x] = 0x00FF00u;
    };
    std::vector<uint32_t> ride(pixels, 0), busyTop(pixels, 0);
    drawnAt(ride, 480, 575); // the bike and the ramps
    drawnAt(busyTop, 0, 300);
    // 44 is the height of a band with one line of text.
    const MessageBand overTheRide = LeastCoveringBand(ride.data(), 44);
    EXPECT_LE(overTheRide.top + overTheRide.height, 480) << overTheRide.top;
    EXPECT_GE(overTheRide.top, 16) << "under the game's top line";
    // The rows below 300 are empty, so a band that covers nothing has to start at 300 or lower.
    EXPECT_GE(LeastCoveringBand(busyTop.data(), 44).top, 300);

    WindowMessages messages;
    messages.Show("Saved /tmp/farrowick-0001.png", 0);
    // Over may change this pointer, so each later call passes on whatever the call before left in
    // it.
    const uint8_t* allRows = nullptr;
    const uint32_t* shown = messages.Over(ride.data(), 0, allRows);
    for (size_t i = 480 * 800; i < pixels; ++i) ASSERT_EQ(shown[i], ride[i]) << "the bike is left as it is";

    // Shown first on a black picture, then on a title drawn under it: it moves off the title's lines.
    const std::vector<uint32_t> black(pixels, 0);
    messages.Show("Saved /tmp/farrowick-0002.png", 0);
    // On black every place is equally free, so the band may land where the title comes later.
    messages.Over(black.data(), 0, allRows);
    messages.Over(busyTop.data(), 10, allRows);
    // Only the second draw over the title is checked; the one at 10 may still have the band in its
    // old place.
    shown = messages.Over(busyTop.data(), 20, allRows);
    for (size_t i = 0; i < 300 * 800; ++i) ASSERT_EQ(shown[i], busyTop[i]) << "the title is left as it is";
}

// A replay's mark stays in a corner, drawn over a copy only.
TEST(WindowMessageDrawing, AMarkStaysUntilTakenAway) {
    WindowMessages messages;
    const std::vector<uint32_t> picture(pixels, 0x808080u);
    messages.SetMark("Replay");
    EXPECT_TRUE(messages.ChangedSinceAsked());
    const uint8_t* allRows = nullptr;
    // Far beyond the two seconds of a message: a mark has no end time.
    const uint32_t* shown = messages.Over(picture.data(), 1'000'000, allRows);
    ASSERT_NE(shown, picture.data());
    int white = 0, changedOnTheLeft = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            white += shown[y * 800 + x] == 0xFFFFFFu;
            // Counts each changed pixel in columns 0 to 599; the mark has to stay within the
            // rightmost 200.
            changedOnTheLeft += x < 600 && shown[y * 800 + x] != 0x808080u;
        }
    EXPECT_GT(white, 50) << "the word";
    EXPECT_EQ(changedOnTheLeft, 0) << "a small mark in the right corner";
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint32_t p) { return p == 0x808080u; }));
    messages.SetMark("");
    EXPECT_TRUE(messages.ChangedSinceAsked());
    // An empty mark is no mark: the caller's own picture comes back again, not a copy that looks
    // the same.
    EXPECT_EQ(messages.Over(picture.data(), 1'000'000, allRows), picture.data());
}

TEST(WindowPlacement, ScaleFitsWithItsTitleBarAndTheWindowLandsOnTheArea) {
    // The smaller of the two whole quotients decides: 1920 / 800 gives 2 but 1080 / 600 only 1, so
    // the 3 asked for becomes 1.
    EXPECT_EQ(ScaleThatFits(3, 1920, 1080, 0), 1);
    // A wish of 0 asks for the largest scale that fits.
    EXPECT_EQ(ScaleThatFits(0, 1600, 1200, 0), 2);
    // The title bar comes off the height first: 1200 - 24 = 1176 holds 600 only once.
    EXPECT_EQ(ScaleThatFits(2, 1600, 1200, 24), 1) << "the title bar would leave the screen";
    // 3840 / 800 gives 4, (2160 - 30) / 600 gives 3.
    EXPECT_EQ(ScaleThatFits(16, 3840, 2160, 30), 3);
    EXPECT_EQ(ScaleThatFits(1, 640, 480, 30), 1) << "at least 1";
    // The area would hold 125 times the width, so here largestScale is the limit.
    EXPECT_EQ(ScaleThatFits(0, 100000, 100000, 0), largestScale);

    const PictureRect area{0, 0, 1920, 1080};
    EXPECT_EQ(SpotOnArea({100, 100, 800, 600}, 24, area), (WindowSpot{100, 100})) << "on it: stays";
    // 1920 - 800 = 1120 across, and 1080 - 600 - 24 = 456 down.
    EXPECT_EQ(SpotOnArea({1500, 700, 800, 600}, 24, area), (WindowSpot{1120, 456}))
        << "off right and bottom: with the title bar's height to spare, for managers that put the frame there";
    EXPECT_EQ(SpotOnArea({-300, 5, 800, 600}, 24, area), (WindowSpot{0, 24})) << "the title bar above the top";
    // A window that cannot fit is aligned at the left and top, so it runs over at the right and
    // bottom and its title bar stays in reach.
    EXPECT_EQ(SpotOnArea({100, 100, 2400, 1800}, 24, area), (WindowSpot{0, 24})) << "larger: the title bar on it";
    // The area need not begin at 0, 0: the spot is counted from its corner at 1920, 30.
    EXPECT_EQ(SpotOnArea({0, 0, 800, 600}, 0, {1920, 30, 1280, 1024}), (WindowSpot{1920, 30})) << "a second screen";
}

TEST(WindowWithoutDisplay, ADisplayWhereNoXServerAnswersIsNamed) {
    // A null or empty DISPLAY counts as none, and the message is the one given without a display.
    EXPECT_EQ(NoDisplayMessage("offscreen", nullptr), NoDisplayMessage("offscreen"));
    EXPECT_EQ(NoDisplayMessage("offscreen", ""), NoDisplayMessage("offscreen"));
    const std::string said = NoDisplayMessage("offscreen", ":93");
    EXPECT_NE(said.find("no X server answers at display ':93'"), std::string::npos) << said;
    EXPECT_EQ(said.find("is DISPLAY set"), std::string::npos) << said;

    // Both names point to servers that do not answer, so SDL cannot open a window through the
    // player's real session. They must be set before Open and are put back when the test ends.
    const ScopedEnv display("DISPLAY", ":93"), wayland("WAYLAND_DISPLAY", "no-such-wayland-display");
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr); // unset for the open, put back afterwards
    testing::internal::CaptureStderr();
    SdlWindow window;
    const bool opened = window.Open({});
    // Read before Close, so the text holds only what Open said.
    const std::string message = testing::internal::GetCapturedStderr();
    window.Close();
    EXPECT_FALSE(opened);
    EXPECT_NE(message.find("no X server answers at display ':93'"), std::string::npos) << message;
    EXPECT_NE(message.find("--headless"), std::string::npos) << message;
}

// The window on the dummy driver, in a folder of the test's own.
class WindowSays : public ScratchFolder {
protected:
    // The scratch folder comes first, so the window opens with it in place; TearDown goes the
    // other way round. If Open fails, the test's body is skipped.
    void SetUp() override {
        ScratchFolder::SetUp();
        ASSERT_TRUE(window.Open({}));
    }
    void TearDown() override {
        window.Close();
        ScratchFolder::TearDown();
    }
    // As a member this is set before SetUp opens the window, and being declared ahead of window it
    // is put back only after window is destroyed.
    const ScopedEnv videoDriver = ScopedEnv::Defaulted("SDL_VIDEODRIVER", "dummy");
    // Sends the key through SDL's own queue and polls at once, so whatever the window does with it
    // has happened on return. What PollEvents hands out for the game is dropped.
    void pressKey(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
        WindowEvents events;
        window.PollEvents(events);
    }
    // A clip's child whose messages go to the window, as the window host's do.
    void sayOnTheWindow(ClipMaker& clip) {
        // The callback keeps this, so clip must not outlive the fixture. The tests hold it as a
        // local variable, which is gone before the window.
        clip.SetSay([this](const std::string& text) { window.ShowMessage(text); });
    }
    SdlWindow window;
};

TEST_F(WindowSays, WhereTheScreenshotWentAndSavesTheGamesPictureUnderThePause) {
    // Two different colours, so the saved file tells which picture it was made from.
    const std::vector<uint32_t> game(pixels, 0x336699u), dimmed(pixels, 0x112233u);
    // The first picture is the one shown, the last the game's own, which the screenshot must use.
    window.Present(dimmed.data(), nullptr, game.data());
    testing::internal::CaptureStderr();
    pressKey(SDLK_F12);
    testing::internal::GetCapturedStderr();
    // Without a folder of its own the window saves into the current one, and in an empty folder
    // the first number is 0001.
    const std::string path = (fs::current_path() / "farrowick-0001.png").string();
    EXPECT_EQ(window.MessageText(), "Saved " + path);
    const PngPixels picture = readPng(path);
    ASSERT_EQ(picture.error, "");
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_EQ(picture.pixels.front() >> 8, 0x3366u);
    // The game's blue is 0x99 where the dimmed picture has 0x33.
    EXPECT_EQ(picture.pixels.back() & 0xFFu, 0x99u) << "the game's picture, not the dimmed one nor the message";
}

TEST_F(WindowSays, ThatAScaleDoesNotFit) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const int most = ScaleThatFits(0, usable.w, usable.h, 0);
    // Enough presses from any scale between 1 and most: a window at 1 reaches most after most - 1
    // of them, and the last one asks for most + 1. One that already stands at most is refused each
    // time with the same words.
    for (int i = 0; i < most; ++i) pressKey(SDLK_EQUALS, KMOD_LCTRL);
    EXPECT_EQ(window.MessageText(), "Scale " + std::to_string(most + 1) + " does not fit on the screen");
}

TEST_F(WindowSays, ThatScaleOneIsTheSmallest) {
    window.Close();
    // SetUp has opened a window already, so it is closed first. The second value is the scale.
    ASSERT_TRUE(window.Open({false, 1, false}));
    pressKey(SDLK_MINUS, KMOD_LCTRL);
    EXPECT_EQ(window.MessageText(), "Scale 1 is the smallest");
}

TEST_F(WindowSays, ThatAScaleTooLargeForTheScreenIsCut) {
    window.Close();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(window.Open({false, largestScale, false}));
    const std::string said = testing::internal::GetCapturedStderr();
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // Built from the screen's real usable area, so the test does not depend on the size the video
    // driver reports.
    const std::string cut = "Scale " + std::to_string(largestScale) + " does not fit on the screen: scale " +
                            std::to_string(ScaleThatFits(0, usable.w, usable.h, 0));
    EXPECT_EQ(window.MessageText(), cut);
    // The same words go to stderr as well as onto the window.
    EXPECT_NE(said.find(cut), std::string::npos) << said;
}

TEST_F(WindowSays, WhyAClipCannotBeSavedYet) {
    ClipMaker clip;
    sayOnTheWindow(clip);
    // A job maker refuses by filling error and returning an empty job.
    clip.SetJobMaker([](int64_t, int64_t, std::string& error) {
        error = "no recording";
        return ClipJob{};
    });
    testing::internal::CaptureStderr();
    clip.Request(); // at emulated time 0
    // Time 0 is turned down before the job maker's answer counts, or the message would speak of
    // "no recording".
    EXPECT_EQ(window.MessageText(), "Nothing to clip yet");
    clip.SetNow(5'000'000'000);
    clip.Request();
    EXPECT_EQ(window.MessageText(), "Cannot save a clip: no recording");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(clip.Rendering());
    // A refused request leaves no numbered file behind.
    EXPECT_FALSE(fs::exists("farrowick-0001.gif"));
}

// A folder the player may not write: the message names the path.
TEST_F(WindowSays, WhereAClipCouldNotBeSaved) {
    // Others get the right to enter but not to list, so that the unprivileged child can pass
    // through to locked.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory("locked");
    // Nobody has the write bit, not even the owner, so the save fails also when the child runs as
    // the user who made the folder.
    fs::permissions("locked",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string said = TextFromUnprivilegedChild([this] {
        std::string text;
        fs::current_path(folder / "locked");
        ClipMaker clip;
        // The message is collected in the child's own text and returned, since what a child
        // process changes in the fixture's window would not be seen here.
        clip.SetSay([&text](const std::string& message) { text = message; });
        // The job itself would succeed, so the failure can only come from making the file.
        clip.SetJobMaker(
            [](int64_t, int64_t, std::string&) { return ClipJob{[](const std::string&) { return true; }}; });
        clip.SetNow(5'000'000'000);
        clip.Request();
        return text;
    });
    EXPECT_EQ(said, "Cannot save " + (folder / "locked/farrowick-0001.gif").string() + ": Permission denied");
}

// The clip's end, good or bad, is said; a failed clip leaves no file. The
// clip's machine writes into the name taken for it, in the folder given, and
// a second F9 while it renders is told to wait.
TEST_F(WindowSays, HowTheClipEnded) {
    fs::create_directory("clips");
    // Both rounds expect the number 0001, which works only because the file is removed at the end
    // of each.
    for (const bool good : {true, false}) {
        testing::internal::CaptureStderr();
        const std::string path = (folder / "clips/farrowick-0001.gif").string();
        // Declared outside the inner block because the job reads it by reference until clip is
        // destroyed.
        std::atomic<bool> letGo = false;
        {
            ClipMaker clip;
            sayOnTheWindow(clip);
            clip.SetFolder((folder / "clips").string());
            clip.SetJobMaker([good, &letGo](int64_t fromNs, int64_t endNs, std::string&) {
                // The clip is the last 30 seconds before now: 45 s - 30 s = 15 s.
                EXPECT_EQ(fromNs, 15'000'000'000);
                EXPECT_EQ(endNs, 45'000'000'000);
                return ClipJob{[good, &letGo](const std::string& into) {
                    while (!letGo) std::this_thread::yield();
                    // The failing round writes the file too, so its absence later shows that the
                    // clip maker removed it.
                    writeBytes(into, "GIF89a");
                    return good;
                }};
            });
            clip.SetNow(45'000'000'000);
            clip.Request();
            EXPECT_TRUE(clip.Rendering());
            clip.Poll();
            // The job cannot end while letGo is false, so a Poll that waited would hang here.
            EXPECT_TRUE(clip.Rendering()) << "Poll waits for nothing";
            clip.Request();
            EXPECT_EQ(window.MessageText(), "A clip is still being saved");
            // This must happen before the block ends, or the wait in clip's destructor would never
            // finish. For the same reason the checks in this block are EXPECT: an ASSERT would
            // leave early and skip this line.
            letGo = true;
        } // waits for the clip
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Saving the clip from 15 s to 45 s as " + path), std::string::npos) << said;
        EXPECT_EQ(window.MessageText(), good ? "Saved " + path : "Cannot save " + path + ": its rendering failed");
        EXPECT_EQ(fs::exists(path), good);
        if (good) {
            EXPECT_EQ(readBytes(path), "GIF89a");
        }
        // After the failed round there is nothing to remove; remove then returns false and does
        // not throw.
        fs::remove(path);
    }
}

// A player who has only watched runs has no folder of records yet: the first
// screenshot or clip makes it.
TEST_F(WindowSays, TheFirstFileMakesItsFolder) {
    const std::vector<uint32_t> game(pixels, 0x336699u);
    window.Close();
    // The fourth value is the folder for saved files. Neither data nor data/farrowick exists yet,
    // and Open accepts that.
    ASSERT_TRUE(window.Open({false, 0, false, (folder / "data/farrowick").string()}));
    window.Present(game.data());
    testing::internal::CaptureStderr();
    pressKey(SDLK_F12);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string path = (folder / "data/farrowick/farrowick-0001.png").string();
    // The whole output is compared, so making the folder must not print a line of its own. The
    // prefix is for stderr only; the window's text goes without it.
    EXPECT_EQ(said, "farrowick: Saved " + path + "\n");
    EXPECT_GT(fs::file_size(path), 8u);
    std::string name;
    // Returns 0 or an errno value, and puts the name it took into name, with the folder in front
    // when one is given.
    EXPECT_EQ(SaveNumberedFile("gif", "", name, (folder / "other/clips").string()), 0);
    EXPECT_EQ(name, (folder / "other/clips/farrowick-0001.gif").string());
    writeBytes("plain", "a file");
    // plain is a file, so no folder can be made under it; the error comes back as a value and
    // nothing is thrown.
    EXPECT_EQ(SaveNumberedFile("gif", "", name, "plain/under-a-file"), ENOTDIR) << "said, not made";
}

TEST_F(WindowSays, NumberedNamesAreTakenOnceEach) {
    writeBytes("farrowick-0001.gif", "taken");
    std::string first, second;
    // The call creates the file even with empty content, and that is what makes the next call go
    // on to 0003.
    EXPECT_EQ(SaveNumberedFile("gif", "", first), 0);
    EXPECT_EQ(SaveNumberedFile("gif", "", second), 0);
    EXPECT_EQ(first, "farrowick-0002.gif");
    EXPECT_EQ(second, "farrowick-0003.gif");
    // A taken number is passed over and its file is not written to.
    EXPECT_EQ(readBytes("farrowick-0001.gif"), "taken");
}

} // namespace
