// The PC speaker on the host's sound device: square waves queued on a mono
// 16-bit device, each at its place on the tone timeline, so that the
// device plays them at the emulated clock's pace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_interface/tone_timeline.h"

// Where the samples go and how many are still to play: SDL's queue of the
// open device, or a test's.
class SampleQueue {
public:
    virtual ~SampleQueue() = default;
    // False when the samples could not be queued (none of them then).
    virtual bool Queue(const int16_t* samples, size_t count) = 0;
    virtual size_t Queued() = 0;
};

class SdlSound {
public:
    SdlSound() = default;
    ~SdlSound() { Close(); }
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Opens the sound device; without one (or muted) tones are silent but
    // still timed. With queue, its samples go there instead of to a device.
    void Open(bool mute, SampleQueue* queue = nullptr);
    void Close();
    // A paused game's sound stops where it is and goes on from there.
    void Pause(bool paused);

    // A tone of hz from emulated time startNs, lengthNs long, placed on the
    // timeline; the silence before it is queued too. Only what the device
    // took moves the timeline on.
    void QueueTone(int hz, int64_t startNs, int64_t lengthNs);

    const ToneTimeline& Timeline() const { return timeline_; }
    int SampleRate() const { return sampleRate_; }

private:
    bool queueWave(int hz, int64_t total);

    SampleQueue* queue_ = nullptr; // nullptr: nothing plays
    struct DeviceQueue : SampleQueue {
        uint32_t device = 0;
        bool Queue(const int16_t* samples, size_t count) override;
        size_t Queued() override;
    } device_;
    bool audioStarted_ = false;
    int sampleRate_ = 0;
    ToneTimeline timeline_;
};
