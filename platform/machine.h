// The rest of the machine as the game sees it: keyboard, command line, time
// of day, system timer, speaker, random numbers, the run-time's error report
// and the end of the program. Nothing of the host shows through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One key read without waiting: empty when none is waiting; one character for
// an ordinary key (Enter 13, Esc 27); character 0 and the scan code for an
// extended key (up arrow "\0H", down arrow "\0P").
using KeyText = std::string;

inline constexpr char keyEnter = 13;
inline constexpr char keyEsc = 27;

// Keyboard (a BIOS-like buffer of 15 keys).
KeyText ReadKey();    // without waiting
bool KeyWaiting();    // is a key waiting? takes nothing
KeyText WaitForKey(); // reads until a key comes; headless with no key left to come, ends the program

// The command line as DOS hands it over: the text after the program's name,
// blanks in front removed, a to z upper-cased, blanks at the end kept.
std::string CommandLine();

// Time of day in seconds since midnight (real or --clock at start, plus emulated time).
double TimeOfDaySeconds();

// Whole ticks of the 18.2 Hz system timer since the program started.
int64_t TimerTicks();

// PC speaker: a square wave of hz for ticks timer ticks. Requests queue; a
// request waits only until the tone before it has ended.
void SpeakerTone(int16_t hz, int16_t ticks);

// The run-time's uniform generator of numbers in [0, 1).
void SeedRandom(uint32_t seed);
double RandomUnit();

// The end of the program: unwinds to main, which returns the status.
struct ProgramEnd {
    int status = 0;
};
[[noreturn]] void EndProgram(int status);

// The run-time error report: the message and the place (the procedure where
// it happened) on the screen and on standard error, "Hit any key to return to
// system", one key, then the end of the program with status 1.
[[noreturn]] void RunTimeError(std::string_view message, std::string_view place);

// The ride's per-frame trace (--trace FILE): a CSV header written once, then one line a frame.
bool TraceEnabled();
void TraceLine(std::string_view line);
