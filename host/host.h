// The host: the one door from the emulated PC to the outside world. The PC
// calls it and nothing else of the world; headless, a window and a browser
// tab are hosts, and the program's options are wrappers around one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_text.h"
#include "kit/video_state.h"

// A key that arrived from outside, at the emulated time of the refresh it came with.
struct ArrivingKey {
    KeyText key;
    int64_t atNs = 0;
};

// What the machine did that the world outside may want to know: the lines of
// an event log, the keys of a recording.
struct MachineEvent {
    enum class Kind { modeSet, keyEntered, tone, error };
    Kind kind = Kind::modeSet;
    int64_t atNs = 0;
    KeyText key;      // keyEntered
    int hz = 0;       // tone
    int ticks = 0;    // tone
    std::string text; // error: its message
};

class Host {
public:
    virtual ~Host() = default;

    // Emulated time has reached emulatedNs at a refresh: a host that keeps
    // step with real time waits here until it is due.
    virtual void PaceTo(int64_t emulatedNs) = 0;

    // Refreshes firstRefresh..lastRefresh have passed; the last one is at
    // atNs and shows the card's shown page through its palette. The keys
    // that arrived since the last refresh are added to keys, in order.
    virtual void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs,
                         const VideoState& card, std::vector<ArrivingKey>& keys) = 0;

    // Can a key still come when the keyboard is empty? When not, a wait for
    // a key would wait for ever, and the machine ends the program instead.
    virtual bool KeysMayCome() = 0;

    // The player has closed the window: the machine ends the program.
    virtual bool Closed() = 0;

    // A tone of the PC speaker starts now and lasts lengthNs. Tones come
    // back to back: each starts when the one before it has ended.
    virtual void PlayTone(int hz, int64_t lengthNs) = 0;

    virtual void Notice(const MachineEvent& event) = 0;

    // The ride's per-frame trace: a host may take its lines.
    virtual bool Tracing() = 0;
    virtual void TraceLine(std::string_view line) = 0;
};

// A host that hands everything on to another: a wrapper overrides what it adds.
class HostWrapper : public Host {
public:
    explicit HostWrapper(Host& inner) : inner_(inner) {}
    void PaceTo(int64_t emulatedNs) override { inner_.PaceTo(emulatedNs); }
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override {
        inner_.Refresh(firstRefresh, lastRefresh, atNs, card, keys);
    }
    bool KeysMayCome() override { return inner_.KeysMayCome(); }
    bool Closed() override { return inner_.Closed(); }
    void PlayTone(int hz, int64_t lengthNs) override { inner_.PlayTone(hz, lengthNs); }
    void Notice(const MachineEvent& event) override { inner_.Notice(event); }
    bool Tracing() override { return inner_.Tracing(); }
    void TraceLine(std::string_view line) override { inner_.TraceLine(line); }

protected:
    Host& inner() { return inner_; }

private:
    Host& inner_;
};
