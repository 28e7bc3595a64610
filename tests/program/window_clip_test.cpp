// F9 in a window: the clip that a child run of the program renders from the
// window's recording is byte for byte the headless --clip of the same
// recording, and goes under the next free name in the window's folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "game/app/game_main.h"
#include "program/program.h"
#include "game/records/score_file.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

class WindowClip : public ScratchFolder {};

// The real clock the window keeps step with: no real time passes, it moves
// on as the machine asks it to sleep. Two seconds in, while the bike rides,
// the player presses F9.
bool pressed = false;
int64_t fakeNowNs = 0;
int64_t clockThatPressesF9() {
    if (!pressed && fakeNowNs >= 2'000'000'000) {
        pressed = true;
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_F9;
        SDL_PushEvent(&event);
    }
    return fakeNowNs;
}
void sleepOnTheFakeClock(int64_t ns) { fakeNowNs += ns; }

TEST_F(WindowClip, FromF9IsTheHeadlessClipOfTheSameRecording) {
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), config("XDG_CONFIG_HOME", (folder / "config").string());
    fs::create_directories("window");
    writeBytes("window/farrowick-0001.gif", "taken"); // the next free name is the second
    writeBytes("run.keys", "clock 1000\n300 enter\n1500 space\nend 2500\n");

    pressed = false;
    fakeNowNs = 0;
    ::testing::internal::CaptureStderr();
    const int status =
        RunProgram({"--mute", "--scale", "1", "--dir", "window", "--keys", "run.keys", "--record", "rec.keys"},
                   {GameMain, scoreFileName, DefaultScoreFileBytes()},
                   {{clockThatPressesF9, sleepOnTheFakeClock}, FARROWICK_BINARY});
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << said;

    std::smatch found;
    const std::string clip = (fs::canonical("window") / "farrowick-0002.gif").string();
    ASSERT_TRUE(std::regex_search(said, found, std::regex("saving the clip from ([0-9.]+) to ([0-9.]+) ms as (.*)\n")))
        << said;
    EXPECT_EQ(found[3].str(), clip);
    EXPECT_NE(said.find("Saved " + clip), std::string::npos) << said;
    EXPECT_EQ(readBytes("window/farrowick-0001.gif"), "taken");
    EXPECT_GT(std::stod(found[2].str()), 300.0) << "the clip ends after the ride started";

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--headless", "--dir", "headless", "--keys", "rec.keys", "--clip", "headless.gif",
                              "--clip-from", found[1].str(), "--clip-to", found[2].str()}),
              0);
    ::testing::internal::GetCapturedStderr();
    const std::string fromWindow = readBytes(clip);
    EXPECT_GT(fromWindow.size(), 1000u);
    EXPECT_TRUE(fromWindow == readBytes("headless.gif")) << "the F9 clip differs from the headless one";
}

} // namespace
