// Temporary stand-ins for the machine until its real parts exist.
#include <stdexcept>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace {
int64_t nowNs = 0;
}

void AdvanceClock(int64_t ns) { nowNs += ns; }
// The part of a refresh already begun is dropped before n whole periods are added: from 20,000,000
// ns, one refresh on is 33,333,332 ns.
void AdvanceToRefresh(int n) {
    const int64_t period = 1'000'000'000 / 60;
    nowNs = (nowNs / period + n) * period;
}
int64_t NowNs() { return nowNs; }
double EmulatedMs() { return static_cast<double>(nowNs) / 1e6; }
// The timer runs at 18.2 ticks a second, rounded down here: one second gives 18.
int64_t TimerTicksSinceStart() { return nowNs * 182 / 10'000'000'000; }

KeyText ReadKey() { return {}; }
bool KeyWaiting() { return false; }
// No key ever comes here, so a wait ends the program with status 0; EndProgram throws, so there is
// nothing to return.
KeyText WaitForKey() { EndProgram(0); }
std::string CommandLine() { return {}; }
double TimeOfDaySeconds() { return 0; }
int64_t TimerTicks() { return TimerTicksSinceStart(); }
void SpeakerTone(int16_t, int16_t) {}
void SeedRandom(uint32_t) {}
double RandomUnit() { return 0; }
void EndProgram(int status) { throw ProgramEnd{status}; }
void RunTimeError(std::string_view, std::string_view) { EndProgram(1); }
bool TraceEnabled() { return false; }
void TraceLine(std::string_view) {}
int RunProgram(const std::vector<std::string>&) {
    // ProgramEnd brings the status out from however deep in the game it was thrown: 1 after
    // RunTimeError.
    try {
        GameMain();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return 0;
}

#include "platform/event_log.h"
#include "platform/key_names.h"
void LogEvent(std::string_view) {}
std::string KeyScriptName(const KeyText&) { return {}; }
std::optional<KeyText> KeyFromScriptName(std::string_view) { return std::nullopt; }
