/*
 * Plays tones one after another by advancing the clock to the end of the last one before the next
 * starts.
 */
#include "pc/speaker.h"

#include "pc/clock.h"
#include "pc/machine.h"

void SpeakerTone(int16_t hz, int16_t ticks) {
    if (pc().toneEndNs > pc().nowNs) AdvanceClock(pc().toneEndNs - pc().nowNs);
    MachineEvent tone;
    tone.kind = MachineEvent::Kind::tone;
    tone.atNs = pc().nowNs;
    tone.hz = hz;
    tone.ticks = ticks;
    running.observer->Notice(tone);
    const int64_t lengthNs =
        ticks > 0 ? ticks * profile::timerTickNumerator / profile::timerTickDenominator : 0;
    pc().toneEndNs = pc().nowNs + lengthNs;
    // A tone without pitch is silent but still holds up the next.
    if (hz > 0 && lengthNs > 0) running.host->PlayTone(hz, pc().nowNs, lengthNs);
}
