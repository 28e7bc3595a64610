// The inside of the emulated machine: everything the clock, the display, the
// keyboard, the speaker and the program's files share. One plain struct that
// RunProgram (and the tests' reset) replaces whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_profile.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/realtime_sync.h"

inline constexpr int64_t noEnd = INT64_MAX;
inline constexpr size_t keyBufferSize = 15;

struct PendingShot {
    int64_t refresh = 0; // the refresh whose scan-out it captures
    std::string path;
};

struct MachineState {
    // Clock and display.
    int64_t nowNs = 0;
    int64_t nextRefresh = 1; // the first refresh not yet scanned out
    int64_t untilNs = noEnd;
    int64_t nextEventNs = 0; // the earlier of the next refresh and the end

    // Keyboard.
    std::deque<KeyText> buffer;
    std::vector<ScheduledKey> script;
    size_t nextScripted = 0;
    bool errorReported = false; // waits that end the program then end it with 1

    // Time of day and the speaker.
    double clockAtStart = 0;
    int64_t toneEndNs = 0;

    // Random numbers (splitmix64).
    uint64_t randomState = 0;

    // The host side.
    Options options;
    bool windowOpen = false;
    bool soundOpen = false;
    RealtimeSync sync;
    std::vector<PendingShot> shots; // in order of their refresh
    size_t nextShot = 0;
    bool shotFailed = false;

    // Files and the log.
    std::vector<std::string> logLines; // the latest events, for the tests
    std::FILE* logFile = nullptr;
    std::FILE* recordFile = nullptr;
    std::FILE* traceFile = nullptr;
};

extern MachineState machine;

// A key script feeds the keyboard: in a window, the player's own keys are ignored.
inline bool PlayingBackScript() { return !machine.options.keysFile.empty(); }

// Refresh k comes at k * 1e9 / 60 ns (rounded down).
inline int64_t RefreshNs(int64_t k) { return k * profile::nsPerSecond / profile::refreshHz; }
// The last refresh at or before ns.
inline int64_t RefreshAtOrBefore(int64_t ns) {
    return (ns * profile::refreshHz + profile::refreshHz - 1) / profile::nsPerSecond;
}
// The first refresh at or after ns.
inline int64_t RefreshAtOrAfter(int64_t ns) { return ns <= 0 ? 0 : RefreshAtOrBefore(ns - 1) + 1; }

// The status of an end that is not the game's choice (no key to come, --until, the window closed).
inline int ForcedEndStatus() { return machine.errorReported ? 1 : 0; }

// Emulated time as the log and the scripts write it.
std::string FormatMs3(int64_t ns); // "1234.567"
std::string FormatMs6(int64_t ns); // "1234.567890", exact to the nanosecond

// Closes the files and forgets everything: a machine as at program load.
void ResetMachineState();

// Work of the clock's scan-outs, done by the keyboard and display modules.
void DeliverScriptedKeys(int64_t firstRefresh, int64_t lastRefresh);
bool KeyEntersBuffer(const KeyText& key, int64_t atNs); // false when full
// --until: the clock ends the program when it reaches untilNs (noEnd: never).
void SetEndOfRun(int64_t untilNs);
void LogEventAt(int64_t ns, std::string_view what);
void ScanOutRefreshes(int64_t firstRefresh, int64_t lastRefresh);
void WriteDueShots(int64_t lastRefresh, bool atEnd);
