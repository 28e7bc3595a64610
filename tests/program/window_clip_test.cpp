// F9 in a window: the clip that a child run of the program renders from the
// window's recording is byte for byte the headless --clip of the same
// recording, and goes under the next free name in the window's folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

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
// on as the machine asks it to sleep. At times of its own the player
// presses keys of the window.
struct Press {
    int64_t atNs;
    SDL_Keycode key;
};
std::vector<Press> presses;
int64_t fakeNowNs = 0;
int64_t clockThatPresses() {
    while (!presses.empty() && fakeNowNs >= presses.front().atNs) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = presses.front().key;
        SDL_PushEvent(&event);
        presses.erase(presses.begin());
    }
    return fakeNowNs;
}
void sleepOnTheFakeClock(int64_t ns) { fakeNowNs += ns; }

// Seconds as the window says them ("2.033333333") as milliseconds for the options.
std::string msOfSeconds(const std::string& seconds) {
    const size_t dot = seconds.find('.');
    std::string fraction = dot == std::string::npos ? "" : seconds.substr(dot + 1);
    fraction.resize(9, '0');
    return seconds.substr(0, dot) + fraction.substr(0, 3) + "." + fraction.substr(3);
}

// F9 while the bike rides, and F9 at the round's "Press any key..." (the
// run then waits there until Esc ends the watch): the clip holds the run to
// the moment of F9, as the headless --clip of the same span of the run that
// went on shows it (there, a key after the clip ends the wait).
TEST_F(WindowClip, FromF9IsTheHeadlessClipOfTheSameSpan) {
    struct Case {
        const char* name;
        std::string run;
        std::vector<Press> presses;
        double endsAfterMs;
    };
    const Case cases[] = {
        {"riding", "clock 1000\n300 enter\n1500 space\nend 2500\n", {{2'000'000'000, SDLK_F9}}, 300},
        {"waiting for a key",
         "clock 100\n300 enter\n3000 space\n3050 space\nend 3600\n",
         {{13'000'000'000, SDLK_F9}, {14'000'000'000, SDLK_ESCAPE}},
         12'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), config("XDG_CONFIG_HOME", (folder / "config").string());
        fs::remove_all("window");
        fs::remove("rec.keys"); // the case before's: a recording never replaces a file
        fs::create_directories("window");
        writeBytes("window/farrowick-0001.gif", "taken"); // the next free name is the second
        writeBytes("run.keys", c.run);

        presses = c.presses;
        fakeNowNs = 0;
        ::testing::internal::CaptureStderr();
        const int status =
            RunProgram({"--mute", "--scale", "1", "--dir", "window", "--keys", "run.keys", "--record", "rec.keys"},
                       {GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine},
                       {{clockThatPresses, sleepOnTheFakeClock}, FARROWICK_BINARY});
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(status, 0) << said;

        std::smatch found;
        const std::string clip = (fs::canonical("window") / "farrowick-0002.gif").string();
        ASSERT_TRUE(
            std::regex_search(said, found, std::regex("Saving the clip from ([0-9.]+) s to ([0-9.]+) s as (.*)\n")))
            << said;
        EXPECT_EQ(found[3].str(), clip);
        EXPECT_NE(said.find("farrowick: Saved " + clip), std::string::npos) << said;
        EXPECT_EQ(readBytes("window/farrowick-0001.gif"), "taken");
        const std::string fromMs = msOfSeconds(found[1].str()), toMs = msOfSeconds(found[2].str());
        EXPECT_GT(std::stod(toMs), c.endsAfterMs);

        // The run as it went on: its recording, with a key after the clip.
        std::string wentOn = readBytes("rec.keys");
        wentOn.erase(wentOn.rfind("end "));
        writeBytes("went-on.keys", wentOn + "20000.000000 x\nend 21000.000000\n");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunGameForTest({"--headless", "--dir", "headless", "--keys", "went-on.keys", "--clip", "headless.gif",
                                  "--clip-from", fromMs, "--clip-to", toMs}),
                  0);
        ::testing::internal::GetCapturedStderr();
        const std::string fromWindow = readBytes(clip);
        EXPECT_GT(fromWindow.size(), 1000u);
        EXPECT_TRUE(fromWindow == readBytes("headless.gif")) << "the F9 clip differs from the headless one";
    }
}

} // namespace
