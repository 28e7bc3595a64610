#include "host_interface/tone_timeline.h"

#include <algorithm>

namespace {

constexpr int64_t nsPerSecond = 1'000'000'000;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

} // namespace

// Whole seconds and the rest apart, so that no emulated time overflows.
int64_t SamplesIn(int64_t ns, int sampleRate) {
    const int64_t seconds = floorDiv(ns, nsPerSecond);
    const int64_t rest = ns - seconds * nsPerSecond; // 0 .. 1e9 - 1
    return seconds * sampleRate + (rest * sampleRate + nsPerSecond / 2) / nsPerSecond;
}

TonePlace PlaceTone(const ToneTimeline& timeline, int sampleRate, int64_t startNs, int64_t lengthNs,
                    int64_t playedSample) {
    const int64_t soundingUpTo = std::max(timeline.givenUpTo, playedSample);
    TonePlace place;
    place.after = timeline;
    const auto anchorAgain = [&] {
        place.after.anchored = true;
        place.after.anchorNs = startNs;
        place.after.anchorSample = soundingUpTo + SamplesIn(soundLeadNs, sampleRate);
    };
    // The device ran out of sound: the timeline starts again a lead ahead.
    if (!timeline.anchored || playedSample >= timeline.givenUpTo) anchorAgain();
    const ToneTimeline& line = place.after;
    place.startSample = line.anchorSample + SamplesIn(startNs - line.anchorNs, sampleRate);
    // Behind what is given already (the clock stalled, or the device played
    // on through a pause), or far ahead of it: the timeline no longer
    // matches the device's, so it starts again here.
    if (place.startSample < soundingUpTo || place.startSample > soundingUpTo + sampleRate) {
        anchorAgain();
        place.startSample = line.anchorSample;
    }
    place.endSample = line.anchorSample + SamplesIn(startNs + std::max<int64_t>(lengthNs, 0) - line.anchorNs, sampleRate);
    place.after.givenUpTo = std::max(place.endSample, line.givenUpTo);
    return place;
}
