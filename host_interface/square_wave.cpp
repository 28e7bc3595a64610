// Square waves for the speaker, generated in pieces so that long tones need no big buffer.
#include "host_interface/square_wave.h"

#include <algorithm>
#include <cmath>

int64_t SquareWaveSampleCount(double seconds, int sampleRate) {
    if (!(seconds > 0) || sampleRate <= 0) return 0;
    const double samples = std::nearbyint(seconds * sampleRate);
    // The longest speaker tone (32767 ticks) is half an hour; more is a mistake.
    constexpr double most = 3600.0 * speakerSampleRate;
    return static_cast<int64_t>(std::min(samples, most));
}

void SquareWaveSamples(int hz, int64_t total, int sampleRate, int64_t first, int64_t count,
                       std::vector<int16_t>& out) {
    out.assign(static_cast<size_t>(std::max<int64_t>(count, 0)), 0);
    // Tones past half the sample rate cannot be played: silent, not aliased.
    if (hz <= 0 || sampleRate <= 0 || hz >= sampleRate / 2) return;
    const int64_t fade = std::min<int64_t>(speakerFadeSamples, (total + 1) / 2);
    for (int64_t k = 0; k < count; ++k) {
        const int64_t i = first + k;
        if (i < 0 || i >= total) continue;
        // Which half period the sample lies in, in whole numbers: no drift on long tones.
        const bool high = (i * 2 * hz / sampleRate) % 2 == 0;
        double level = high ? speakerAmplitude : -speakerAmplitude;
        const int64_t fromEdge = std::min(i, total - 1 - i);
        if (fromEdge < fade) level *= static_cast<double>(fromEdge) / static_cast<double>(fade);
        out[static_cast<size_t>(k)] = static_cast<int16_t>(std::nearbyint(level));
    }
}
