// The PC speaker on the host's sound device: square waves laid on a timeline
// of samples that follows the emulated clock, so that tones that follow one
// another in emulated time follow one another to the sample on the device.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the sound device; without one (or muted) tones are silent but still timed.
void OpenSound(bool mute);
void CloseSound();
// A paused game's sound stops where it is and goes on from there.
void PauseSound(bool paused);

// How far behind its emulated time a tone sounds when the device had run
// out of sound: room for the emulated clock to run ahead of the real one by
// a frame or two, so that the next tone is queued before this one has ended.
inline constexpr int64_t soundLeadNs = 40'000'000;

// A tone of hz from emulated time startNs, lengthNs long. While the device
// still has sound to play, it starts exactly startNs after the last tone's
// anchor (silence fills any gap, none is left between tones back to back);
// once the device has run out, it starts soundLeadNs after what is queued.
void QueueTone(int hz, int64_t startNs, int64_t lengthNs);

// Where the samples of the open device go, and how many it has still to
// play: SDL's queue. Tests put their own in to see what would be played.
extern bool (*queueSpeakerSamples)(const int16_t* samples, size_t count);
extern size_t (*speakerSamplesQueued)();
