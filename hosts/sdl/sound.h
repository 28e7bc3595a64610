// The PC speaker on the host's sound device: square waves, one after another.
#pragma once

#include <cstdint>

// Opens the sound device; without one (or muted) tones are silent but still timed.
void OpenSound(bool mute);
void CloseSound();

// Queues a square wave of hz lasting seconds, to start when the tone queued
// before it has ended.
void QueueSquareWave(int hz, double seconds);
