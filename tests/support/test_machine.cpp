// The tests' door into the machine: a headless host that takes the tests'
// keys and keeps the event log in memory.
#include "support/test_machine.h"

#include <algorithm>
#include <cmath>

#include "kit/scan_out.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "game/app/game_state.h"
#include "pc/machine.h"
#include "program/event_log.h"
#include "program/options.h"
#include "program/scripted_keys.h"

namespace {

// Serves the tests' keys and takes the speaker's tones.
class TestHost : public HostServices {
public:
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t, const VideoState&,
                 std::vector<ArrivingKey>& keys) override {
        TakeDueScriptedKeys(script, nextScripted, firstRefresh, lastRefresh, keys);
    }
    bool KeysMayCome() override { return nextScripted < script.size(); }
    void PlayTone(int hz, int64_t startNs, int64_t lengthNs) override { tones.push_back({hz, startNs, lengthNs}); }

    std::vector<ScheduledKey> script;
    size_t nextScripted = 0;
    std::vector<PlayedTone> tones;
};

// Keeps the event log.
class TestObserver : public MachineObserver {
public:
    void Notice(const MachineEvent& event) override {
        if (!IsLogged(event)) return;
        // A long test keeps only the latest events, so that the log does not grow.
        constexpr size_t kept = 8192;
        if (logLines.size() >= 2 * kept)
            logLines.erase(logLines.begin(), logLines.begin() + static_cast<std::ptrdiff_t>(kept));
        logLines.push_back(EventLogLine(event.atNs, EventText(event)));
    }

    std::vector<std::string> logLines;
};

TestHost testHost;
TestObserver testObserver;
std::unique_ptr<GameMachine> testMachine;

} // namespace

void ResetMachineForTest() {
    testHost = TestHost{};
    testObserver = TestObserver{};
    // One machine for all the tests of a process: the PC and the card start
    // anew, the game's part stays as the last test left it (restartProgram resets it).
    if (!testMachine) testMachine = std::make_unique<GameMachine>();
    StartPc(*testMachine, testHost, testObserver, {0, 600'000'000'000, ""});
}

void PressKeyForTest(const KeyText& key) { KeyEntersBuffer(key, NowNs()); }

void ScheduleKeyForTest(double ms, const KeyText& key) {
    const int64_t ns = std::llround(ms * 1e6);
    // Keys not yet delivered stay in time order; this one goes after its equals.
    auto first = testHost.script.begin() + static_cast<std::ptrdiff_t>(testHost.nextScripted);
    auto at = std::upper_bound(first, testHost.script.end(), ns,
                               [](int64_t t, const ScheduledKey& k) { return t < k.ns; });
    testHost.script.insert(at, {ns, key});
}

std::vector<KeyText> KeysWaitingForTest() { return {pc().buffer.begin(), pc().buffer.end()}; }

std::vector<std::string> LogLinesForTest() { return testObserver.logLines; }

std::vector<PlayedTone> TonesPlayedForTest() { return testHost.tones; }

std::vector<uint32_t> ScanOutNowForTest() { return ScanOutPicture(video()); }

int64_t RefreshesPassedForTest() { return RefreshesPassed(); }

void SetCommandLineForTest(const std::string& text) { pc().commandLine = DosCommandLine(text); }

void SetTimeOfDayForTest(double seconds) { pc().clockAtStart = seconds; }

void SetUntilForTest(double ms) { SetEndOfRun(std::llround(ms * 1e6)); }

int RunUntilEndForTest(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -1;
}
