// The PC speaker through SDL audio: tones are generated and queued one after
// another on a mono 16-bit device. Muted or without a device, nothing plays.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "hosts/sdl/sound.h"
#include "host/square_wave.h"

namespace {

SDL_AudioDeviceID device = 0;
bool audioStarted = false;
int sampleRate = speakerSampleRate;

bool queueOnDevice(const int16_t* samples, size_t count) {
    return SDL_QueueAudio(device, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0;
}

} // namespace

bool (*queueSpeakerSamples)(const int16_t* samples, size_t count) = queueOnDevice;

void OpenSound(bool mute) {
    CloseSound();
    if (mute) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "farrowick: no sound: %s\n", SDL_GetError());
        return;
    }
    audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = speakerSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        std::fprintf(stderr, "farrowick: no sound: %s\n", SDL_GetError());
        return;
    }
    sampleRate = have.freq;
    SDL_PauseAudioDevice(device, 0);
}

void CloseSound() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    sampleRate = speakerSampleRate;
}

void QueueSquareWave(int hz, double seconds) {
    if (device == 0) return;
    // SDL plays the queue in order and starts at once when it has run dry.
    const int64_t total = SquareWaveSampleCount(seconds, sampleRate);
    constexpr int64_t piece = 8192;
    std::vector<int16_t> samples;
    for (int64_t first = 0; first < total; first += piece) {
        const int64_t count = total - first < piece ? total - first : piece;
        SquareWaveSamples(hz, total, sampleRate, first, count, samples);
        if (!queueSpeakerSamples(samples.data(), samples.size())) return;
    }
}
