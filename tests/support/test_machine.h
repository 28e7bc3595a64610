// A small door into the machine for unit tests of game code: a fresh headless
// machine, keys put in by hand or at emulated times, the event log and the
// picture the display would scan out now.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run_format/key_text.h"
#include "host_interface/realtime_sync.h"

// A fresh headless machine: clock 0, video memory zero, palette zero, empty
// keyboard and no scripted keys, time of day 0, random numbers seeded with 0,
// command line empty, no log, trace or window. WaitForKey with an empty buffer
// ends the program (throws ProgramEnd{0}) as headless does. The clock ends the
// program at 600000 ms of emulated time, like a headless run, so that an
// endless loop cannot hang a test.
void ResetMachineForTest();

// Puts a key in the keyboard buffer now (dropped when the buffer holds 15).
void PressKeyForTest(const KeyText& key);

// Schedules a key for the first refresh at or after ms (as a key script does).
// A key scheduled in the past enters at the next refresh the clock passes.
void ScheduleKeyForTest(double ms, const KeyText& key);

// Keys now waiting in the buffer, oldest first (looking costs nothing).
std::vector<KeyText> KeysWaitingForTest();

// The event log so far ("MS what" lines), also without --log.
std::vector<std::string> LogLinesForTest(); // the latest 8192 events at least

// A tone the speaker handed its host: hz from startNs, lengthNs long.
struct PlayedTone {
    int hz = 0;
    int64_t startNs = 0;
    int64_t lengthNs = 0;
    bool operator==(const PlayedTone&) const = default;
};
std::vector<PlayedTone> TonesPlayedForTest();

// The shown page through the current palette, 800 x 600 pixels of 0x00RRGGBB.
std::vector<uint32_t> ScanOutNowForTest();

// The number of refreshes the display has scanned out so far.
int64_t RefreshesPassedForTest();

// What the game reads as its command line (given as the arguments would be:
// blanks in front are removed and a to z upper-cased, as DOS hands it over).
void SetCommandLineForTest(const std::string& text);

// The time of day at the start, seconds since midnight.
void SetTimeOfDayForTest(double seconds);

// The emulated time at which the program ends with status 0 (default 600000).
void SetUntilForTest(double ms);

// A whole program run in-process, as main() runs it, with the game. A
// window keeps step with clock (a test's own, as support/stepped_clock.h
// makes, lets a run in a window take no real time).
int RunGameForTest(const std::vector<std::string>& args, const RealClock& clock = SteadyRealClock());

// Runs a piece of game code; returns the status it ended the program with, or
// -1 when it returned normally.
int RunUntilEndForTest(const std::function<void()>& body);
