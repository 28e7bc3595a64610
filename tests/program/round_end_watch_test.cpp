// A run watched in the window (and so in the page, the same program on the
// web host) whose end line is its crash, as a board's run is sent, goes on
// past the line to the round's "Press any key..." and holds there until the
// viewer's key; a run that ends anywhere else ends at its line as before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "program/program.h"
#include "program/kept_run.h"
#include "program/scripted_keys.h"
#include "support/png_pixels.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/test_machine.h"

namespace {

// The run so far taken at the round's end report, as the page takes it to
// send it to the board: the keys and an end line at the crash.
class CutAtRoundEnd : public ObserverWrapper {
public:
    // (As a MachineObserver: a KeptRun is an ObserverWrapper, which would be copied.)
    explicit CutAtRoundEnd(KeptRun& keptRun)
        : ObserverWrapper(static_cast<MachineObserver&>(keptRun)), keptRun_(keptRun) {}
    void Notice(const MachineEvent& event) override {
        inner().Notice(event);
        if (event.kind == MachineEvent::Kind::roundEnded && run.empty()) run = keptRun_.ScriptUpTo(event.atNs);
    }
    std::string run;

private:
    KeptRun& keptRun_;
};

// The arcade ride of the golden run (40 points), cut at its crash.
std::string rideCutAtItsCrash() {
    const std::string records(DefaultScoreFileBytes());
    HeadlessHost host;
    ScriptedKeys keys(host, {{300'000'000, KeyText("\r")}, {6'520'000'000, KeyText(" ")}});
    MachineObserver nobody;
    KeptRun keptRun(nobody, 1000, "", scoreFileName, records);
    CutAtRoundEnd cut(keptRun);
    PcSetup setup;
    setup.clockAtStart = 1000;
    setup.untilNs = 30'000'000'000;
    setup.folder = {"", true, {{scoreFileName, records}}};
    {
        const std::unique_ptr<Machine> state = NewGameMachine();
        const PoweredPc machine(*state, keys, cut, setup);
        RunOnPc(GameMain);
    }
    return cut.run;
}

std::string withEndLine(const std::string& run, const std::string& endLine) {
    return std::regex_replace(run, std::regex("end [0-9.]+\n$"), endLine + "\n");
}

// The key lines of a run ("MS NAME").
std::string keyLines(const std::string& run) {
    std::istringstream lines(run);
    std::string keys, line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') keys += line + "\n";
    return keys;
}

double endMsOf(const std::string& run) {
    std::smatch end;
    return std::regex_search(run, end, std::regex("end ([0-9.]+)\n$")) ? std::stod(end[1].str()) : -1;
}

// The window's real clock: no real time passes but the machine's sleeps, and
// at 20 s the viewer presses Enter.
int64_t fakeNs = 0;
bool pressed = false;
int64_t clockThatPressesEnterAt20s() {
    if (!pressed && fakeNs >= 20'000'000'000) {
        pressed = true;
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&event);
    }
    return fakeNs;
}

class RoundEndWatch : public ScratchFolder {
protected:
    // Watches run in the window, recording it and taking its picture at 16 s;
    // the recording's end, where the watch ended.
    double watchInWindow(const std::string& run) {
        writeBytes("watched.keys", run);
        std::filesystem::remove("watch.keys"); // the watch before's: a recording never replaces a file
        const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
        const ScopedEnv data("XDG_DATA_HOME", (folder / "data").string()),
            config("XDG_CONFIG_HOME", (folder / "config").string());
        fakeNs = 0;
        pressed = false;
        const int status = RunProgram({"--mute", "--scale", "1", "--keys", "watched.keys", "--record", "watch.keys",
                                       "--shot", "16000:window.png"},
                                      {GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine},
                                      {{clockThatPressesEnterAt20s, [](int64_t ns) { fakeNs += ns; }}});
        EXPECT_EQ(status, 0);
        return endMsOf(readBytes("watch.keys"));
    }
};

// The run's end line at its crash (as the page took it), just after it (as
// the board's client sends it) or in its flames: past its last key, nothing
// can follow but the round's end.
TEST_F(RoundEndWatch, ARunSentAtItsCrashPlaysToTheRoundEndsWaitAndHoldsThereUntilAKey) {
    const std::string crash = rideCutAtItsCrash();
    const double crashMs = endMsOf(crash);
    ASSERT_GT(crashMs, 7000) << crash;
    ASSERT_LT(crashMs, 9000) << crash;
    ASSERT_EQ(keyLines(crash), "300.000000 enter\n6533.333333 space\n");

    // Headless, unchanged: the run ends at its crash. The same ride given
    // more time shows the round's end screen, waiting for a key at 14.45 s.
    writeBytes("crash.keys", crash);
    writeBytes("longer.keys", withEndLine(crash, "end 16000"));
    ASSERT_EQ(RunGameForTest({"--headless", "--keys", "crash.keys", "--record", "headless.keys"}), 0);
    EXPECT_LT(endMsOf(readBytes("headless.keys")), crashMs + 20);
    ASSERT_EQ(RunGameForTest({"--headless", "--keys", "longer.keys", "--shot", "16000:round-end.png"}), 0);
    const PngPixels roundEnd = readPng("round-end.png");

    for (const std::string& run : {crash, withEndLine(crash, "end " + std::to_string(crashMs + 1)),
                                   withEndLine(crash, "end " + std::to_string(crashMs + 50))}) {
        const double watchEndMs = watchInWindow(run);
        EXPECT_GE(watchEndMs, 20000) << "held at the round end's wait until the viewer's key\n" << run;
        EXPECT_LT(watchEndMs, 20100) << run;
        const PngPixels shown = readPng("window.png");
        EXPECT_EQ(shown.pixels, roundEnd.pixels) << pixelDifference(shown, roundEnd) << run;
        EXPECT_EQ(keyLines(readBytes("watch.keys")), keyLines(crash)) << "no key of the viewer's entered the game";
    }
}

// --verify sees the round of a run sent at its crash end as a run that goes
// on past the crash does.
TEST_F(RoundEndWatch, AVerifiedRunSentAtItsCrashHasItsRoundEnded) {
    const std::string crash = rideCutAtItsCrash();
    const auto roundsOf = [](const std::string& run) {
        writeBytes("verified.keys", run);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunGameForTest({"--verify", "verified.keys"}), 0);
        const std::string answer = ::testing::internal::GetCapturedStdout();
        const size_t from = answer.find("\"rounds\":"), to = answer.find(",\"records\":");
        return from != std::string::npos && to != std::string::npos ? answer.substr(from, to - from) : answer;
    };
    const double crashMs = endMsOf(crash);
    EXPECT_EQ(roundsOf(crash), roundsOf(withEndLine(crash, "end " + std::to_string(crashMs + 500))));
}

// Before the crash, cut later in the round's end (as its player cut it), or
// with a key after it (the round's end screen taken on by x at 15 s), the run
// ends at its line, or sooner where the game waits for a key after its last
// one, as any replay does.
TEST_F(RoundEndWatch, AnyOtherRunEndsAtItsLine) {
    const std::string crash = rideCutAtItsCrash();
    const double crashMs = endMsOf(crash);
    struct Case {
        std::string run;
        double fromMs, toMs; // where the watch ends
    };
    const Case cases[] = {
        {withEndLine(crash, "end 7000"), 7000, 7020}, // in the air
        {withEndLine(crash, "end " + std::to_string(crashMs + 1000)), crashMs + 1000, crashMs + 1020}, // in the flames
        {withEndLine(crash, "15000.000000 x\nend 16000"), 15000, 16020},
    };
    for (const Case& c : cases) {
        const double endMs = watchInWindow(c.run);
        EXPECT_GE(endMs, c.fromMs) << c.run;
        EXPECT_LT(endMs, c.toMs) << c.run;
    }
}

} // namespace
