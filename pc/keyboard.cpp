// The keyboard: a buffer of 15 keys, filled at scan-outs, read by the game
// without waiting. Every look at it costs time.
#include "pc/keyboard.h"

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/machine.h"

bool KeyEntersBuffer(const KeyText& key, int64_t atNs) {
    if (pc().buffer.size() >= keyBufferSize) return false; // a full buffer drops it
    pc().buffer.push_back(key);
    MachineEvent entered;
    entered.kind = MachineEvent::Kind::keyEntered;
    entered.atNs = atNs;
    entered.key = key;
    running.observer->Notice(entered);
    return true;
}

KeyText ReadKey() {
    KeyText key;
    if (!pc().buffer.empty()) {
        key = std::move(pc().buffer.front());
        pc().buffer.pop_front();
    }
    AdvanceClock(profile::keyRead);
    return key;
}

bool KeyWaiting() {
    const bool waiting = !pc().buffer.empty();
    AdvanceClock(profile::keyRead);
    return waiting;
}

KeyText WaitForKey() {
    for (;;) {
        KeyText key = ReadKey();
        if (!key.empty()) return key;
        if (pc().buffer.empty() && !running.host->KeysMayCome()) EndProgram(ForcedEndStatus());
    }
}

void EmptyKeyboard() {
    while (KeyWaiting()) ReadKey();
}
