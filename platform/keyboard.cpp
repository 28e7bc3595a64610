// The keyboard: a buffer of 15 keys, filled at scan-outs from the key script
// or the window, read by the game without waiting.
#include "platform/keyboard.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/key_names.h"
#include "platform/machine_state.h"

bool KeyEntersBuffer(const KeyText& key, int64_t atNs) {
    if (machine.buffer.size() >= keyBufferSize) return false; // a full buffer drops it
    machine.buffer.push_back(key);
    const std::string name = KeyScriptName(key);
    LogEventAt(atNs, "key " + name);
    // Only keys the buffer took are recorded, under the time they entered.
    if (machine.recordFile) {
        const std::string line = KeyScriptEntryLine(atNs, key);
        std::fputs(line.c_str(), machine.recordFile);
    }
    return true;
}

// The script must be in order of time, since the loop stops at the first key that is not yet due.
void DeliverScriptedKeys(int64_t firstRefresh, int64_t lastRefresh) {
    const int64_t lastNs = RefreshNs(lastRefresh);
    while (machine.nextScripted < machine.script.size() &&
           machine.script[machine.nextScripted].ns <= lastNs) {
        const ScheduledKey& k = machine.script[machine.nextScripted++];
        // A key enters at the first refresh at or after its time, but an overdue one no earlier
        // than firstRefresh.
        const int64_t refresh = std::max(firstRefresh, RefreshAtOrAfter(k.ns));
        KeyEntersBuffer(k.key, RefreshNs(refresh));
    }
}

KeyText ReadKey() {
    KeyText key;
    if (!machine.buffer.empty()) {
        key = std::move(machine.buffer.front());
        machine.buffer.pop_front();
    }
    // The key is taken before the clock moves, so one that arrives during this advance waits for
    // the next read.
    AdvanceClock(profile::keyRead);
    return key;
}

bool KeyWaiting() {
    const bool waiting = !machine.buffer.empty();
    AdvanceClock(profile::keyRead);
    return waiting;
}

KeyText WaitForKey() {
    for (;;) {
        KeyText key = ReadKey();
        if (!key.empty()) return key;
        // The advance inside ReadKey may just have delivered a key, so the buffer is looked at
        // again before giving up.
        const bool noneToCome = (!machine.windowOpen || PlayingBackScript()) && machine.buffer.empty() &&
                                machine.nextScripted >= machine.script.size();
        if (noneToCome) EndProgram(ForcedEndStatus());
    }
}

// Each look and read costs time, so keys that arrive meanwhile are thrown away too.
void EmptyKeyboard() {
    while (KeyWaiting()) ReadKey();
}
