// The host: the one door from the emulated PC to the outside world, in two
// parts. The services are what the machine asks of the world (the picture
// out, the keys in, keeping step with real time, the speaker's tones); the
// observer watches what the machine does (its events, the ride's trace, the
// pictures it scans out) and changes nothing of the run. Headless, a window
// and a browser tab are services; the program's options wrap them and watch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run_format/key_text.h"
#include "kit/video_state.h"
#include "run_format/round_ending.h"

// A key that arrived from outside, at the emulated time of the refresh it came with.
struct ArrivingKey {
    KeyText key;
    int64_t atNs = 0;
};

// What the machine did that the world outside may want to know: the lines of
// an event log, the keys of a recording.
// What the game says of a round at its start and end (roundStarted, roundEnded).
struct RoundReport {
    bool simulation = false;
    int score = 0;       // the game's signed 16-bit score
    int bestTrick = 0;   // the most flips of one landing: the larger of its front and back flips
    int boosts = 0;      // the "~" presses that multiplied the score
    bool master = false; // the command line began with the master word
    int delay = 0;       // the frame delay of the command line
    int64_t startNs = 0; // the ride's start (the title's Enter)
    // roundEnded: when and how it ended, and when into the round (from
    // startNs) its score first equalled its final value.
    int64_t endNs = 0;
    RoundEnding ending = RoundEnding::cut;
    int64_t reachedNs = 0;
    bool operator==(const RoundReport&) const = default;
};

struct MachineEvent {
    enum class Kind { modeSet, keyEntered, tone, error, roundStarted, roundEnded };
    Kind kind = Kind::modeSet;
    int64_t atNs = 0;
    KeyText key;      // keyEntered
    int hz = 0;       // tone
    int ticks = 0;    // tone
    std::string text; // error: its message
    bool machineFailed = false; // error: the machine under the program failed (out of memory...), not the program
    RoundReport round; // roundStarted, roundEnded
};

class MachineObserver;

// What the machine asks of the world. Each default is that of a host with
// nothing behind it (headless): no waiting, no picture, no keys, no sound.
class HostServices {
public:
    virtual ~HostServices() = default;

    // Emulated time has reached emulatedNs at a refresh: a host that keeps
    // step with real time waits here until it is due (and holds the machine
    // there while the player has paused it).
    virtual void PaceTo(int64_t /*emulatedNs*/) {}

    // Refreshes firstRefresh..lastRefresh have passed; the last one is at
    // atNs and shows the card's shown page through its palette. The keys
    // that arrived since the last refresh are added to keys, in order.
    virtual void Refresh(int64_t /*firstRefresh*/, int64_t /*lastRefresh*/, int64_t /*atNs*/,
                         const VideoState& /*card*/, std::vector<ArrivingKey>& /*keys*/) {}

    // Can a key still come when the keyboard is empty? When not, a wait for
    // a key would wait for ever, and the machine ends the program instead.
    virtual bool KeysMayCome() { return false; }

    // The player has closed the window: the machine ends the program.
    virtual bool Closed() { return false; }

    // A tone of the PC speaker of hz from emulated time startNs, lengthNs
    // long. Tones come in order and never overlap: each starts at or after
    // the end of the one before.
    virtual void PlayTone(int /*hz*/, int64_t /*startNs*/, int64_t /*lengthNs*/) {}

    // The part of the host that also watches the machine (the browser's page
    // follows its screens), or nobody.
    virtual MachineObserver* Watcher() { return nullptr; }
};

// Who watches the machine. By default nobody: nothing is taken.
class MachineObserver {
public:
    virtual ~MachineObserver() = default;

    virtual void Notice(const MachineEvent& /*event*/) {}

    // The ride's per-frame trace: an observer may take its lines.
    virtual bool Tracing() { return false; }
    virtual void TraceLine(std::string_view /*line*/) {}

    // Refresh lastRefresh has scanned out card (after the services' Refresh).
    virtual void ScannedOut(int64_t /*lastRefresh*/, const VideoState& /*card*/) {}
};

// Services that hand everything on to others: a wrapper overrides what it adds.
class ServicesWrapper : public HostServices {
public:
    explicit ServicesWrapper(HostServices& inner) : inner_(inner) {}
    void PaceTo(int64_t emulatedNs) override { inner_.PaceTo(emulatedNs); }
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override {
        inner_.Refresh(firstRefresh, lastRefresh, atNs, card, keys);
    }
    bool KeysMayCome() override { return inner_.KeysMayCome(); }
    bool Closed() override { return inner_.Closed(); }
    void PlayTone(int hz, int64_t startNs, int64_t lengthNs) override { inner_.PlayTone(hz, startNs, lengthNs); }
    MachineObserver* Watcher() override { return inner_.Watcher(); }

protected:
    HostServices& inner() { return inner_; }

private:
    HostServices& inner_;
};

// An observer that hands everything on to another after its own part.
class ObserverWrapper : public MachineObserver {
public:
    explicit ObserverWrapper(MachineObserver& inner) : inner_(inner) {}
    void Notice(const MachineEvent& event) override { inner_.Notice(event); }
    bool Tracing() override { return inner_.Tracing(); }
    void TraceLine(std::string_view line) override { inner_.TraceLine(line); }
    void ScannedOut(int64_t lastRefresh, const VideoState& card) override { inner_.ScannedOut(lastRefresh, card); }

protected:
    MachineObserver& inner() { return inner_; }

private:
    MachineObserver& inner_;
};
