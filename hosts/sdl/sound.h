// The PC speaker on the host's sound device: square waves, one after another.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the sound device; without one (or muted) tones are silent but still timed.
void OpenSound(bool mute);
void CloseSound();

// Queues a square wave of hz lasting seconds, to start when the tone queued
// before it has ended.
void QueueSquareWave(int hz, double seconds);

// Where the samples of the open device go: SDL's queue, which plays them in
// order without a gap. Tests put their own in to see what would be played.
extern bool (*queueSpeakerSamples)(const int16_t* samples, size_t count);
