// The PC speaker's tones on a sound device's clock of samples. A tone's
// place follows the emulated clock: tones that follow one another in
// emulated time follow one another to the sample on the device, and the
// silence between two tones is the emulated one. The window (a queue of
// samples) and the browser (sounds started at a time of the audio clock)
// place their tones alike, here.
#pragma once

#include <cstdint>

// How far behind its emulated time a tone sounds when the device had run
// out of sound: room for the emulated clock to run ahead of the real one by
// a frame or two, so that the next tone is placed before this one has ended.
inline constexpr int64_t soundLeadNs = 40'000'000;

// Which emulated time which device sample stands for, and how far the
// device has been given sound.
struct ToneTimeline {
    bool anchored = false;
    int64_t anchorNs = 0;     // this emulated time ...
    int64_t anchorSample = 0; // ... sounds at this sample of the device
    int64_t givenUpTo = 0;    // the device has sound (or silence) up to this sample
};

// Where one tone goes: samples startSample .. endSample - 1 of the device,
// and the timeline once the device has taken them.
struct TonePlace {
    int64_t startSample = 0;
    int64_t endSample = 0;
    ToneTimeline after;
};

// The samples of ns at sampleRate, rounded to the nearest.
int64_t SamplesIn(int64_t ns, int sampleRate);

// The place of a tone from emulated time startNs, lengthNs long, on a device
// of sampleRate that has played up to playedSample. While the device still
// has sound to play, the tone starts exactly startNs after the anchor;
// once it has run out (or the emulated clock went behind what was given,
// or far ahead of it), the timeline starts again a lead after what is given.
TonePlace PlaceTone(const ToneTimeline& timeline, int sampleRate, int64_t startNs, int64_t lengthNs,
                    int64_t playedSample);
