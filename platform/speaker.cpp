// The PC speaker. Tones queue: a request waits only until the tone before it
// has ended, then returns while its own tone sounds.
#include <string>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/machine_state.h"
#include "platform/sound.h"

void SpeakerTone(int16_t hz, int16_t ticks) {
    if (machine.toneEndNs > machine.nowNs) AdvanceClock(machine.toneEndNs - machine.nowNs);
    LogEvent("tone " + std::to_string(hz) + " " + std::to_string(ticks));
    const int64_t lengthNs =
        ticks > 0 ? ticks * profile::timerTickNumerator / profile::timerTickDenominator : 0;
    machine.toneEndNs = machine.nowNs + lengthNs;
    if (machine.soundOpen && hz > 0 && lengthNs > 0)
        QueueSquareWave(hz, static_cast<double>(lengthNs) / 1e9);
}
