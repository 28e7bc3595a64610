// The PC speaker's sound: a square wave at a comfortable volume, faded in and
// out over a millisecond or two so that tones start and end without a click.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int speakerSampleRate = 44100;
inline constexpr int16_t speakerAmplitude = 32767 / 8;
inline constexpr int speakerFadeSamples = speakerSampleRate * 3 / 2000; // 1.5 ms

// The number of samples of a tone of seconds (rounded; none for 0 or less, or NaN).
int64_t SquareWaveSampleCount(double seconds, int sampleRate);

// Samples first .. first + count - 1 of a square wave of hz lasting total
// samples, mono signed 16-bit. hz of 0 or less, or too high to play, is silence of that length.
void SquareWaveSamples(int hz, int64_t total, int sampleRate, int64_t first, int64_t count,
                       std::vector<int16_t>& out);
