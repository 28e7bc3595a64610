// The tests' door into the machine.
#include "platform/test_machine.h"

#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "platform/machine_state.h"
#include "platform/options.h"

void ResetMachineForTest() {
    // The reset replaces the whole machine, so the options and the end of the run must be set
    // after it.
    ResetMachineState();
    machine.options.headless = true;
    SetEndOfRun(600'000'000'000);
    SeedRandom(0);
}

// When the buffer is full the key is dropped, and the test is not told.
void PressKeyForTest(const KeyText& key) { KeyEntersBuffer(key, machine.nowNs); }

void ScheduleKeyForTest(double ms, const KeyText& key) {
    const int64_t ns = std::llround(ms * 1e6);
    // Keys not yet delivered stay in time order; this one goes after its equals.
    auto first = machine.script.begin() + static_cast<std::ptrdiff_t>(machine.nextScripted);
    // With keys at 5, 10 and 20 ms still to come, another one for 10 ms lands just before the 20.
    auto at = std::upper_bound(first, machine.script.end(), ns,
                               [](int64_t t, const ScheduledKey& k) { return t < k.ns; });
    machine.script.insert(at, {ns, key});
}

std::vector<KeyText> KeysWaitingForTest() { return {machine.buffer.begin(), machine.buffer.end()}; }

std::vector<std::string> LogLinesForTest() { return machine.logLines; }

std::vector<uint32_t> ScanOutNowForTest() { return ScanOutPicture(); }

// Refresh 0 is not counted: right after a reset nextRefresh is 1, which gives 0.
int64_t RefreshesPassedForTest() { return machine.nextRefresh - 1; }

void SetCommandLineForTest(const std::string& text) {
    machine.options.commandLine = DosCommandLine(text);
}

void SetTimeOfDayForTest(double seconds) { machine.clockAtStart = seconds; }

void SetUntilForTest(double ms) { SetEndOfRun(std::llround(ms * 1e6)); }

int RunUntilEndForTest(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    // The body returned without ending the program, which -1 keeps apart from an end with status
    // 0.
    return -1;
}
