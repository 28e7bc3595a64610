// The PC speaker through SDL audio: tones generated and queued on a mono
// 16-bit device, each at its place on the sample timeline. Muted or without
// a device, nothing plays.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/square_wave.h"
#include "hosts/sdl/sound.h"

namespace {

SDL_AudioDeviceID device = 0;
bool audioStarted = false;
int sampleRate = speakerSampleRate;

// The timeline: sample anchorSample of what was queued plays at emulated
// time anchorNs; queuedTotal samples have been queued since the device opened.
struct SoundTimeline {
    bool anchored = false;
    int64_t anchorNs = 0;
    int64_t anchorSample = 0;
    int64_t queuedTotal = 0;
};
SoundTimeline timeline;

bool queueOnDevice(const int16_t* samples, size_t count) {
    return SDL_QueueAudio(device, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0;
}

size_t queuedOnDevice() { return SDL_GetQueuedAudioSize(device) / sizeof(int16_t); }

int64_t samplesIn(int64_t ns) { return (ns * sampleRate + 500'000'000) / 1'000'000'000; }

extern "C" void ignoreAlsaLine(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card makes ALSA write a screenful of its own
// lines before SDL gives up; the game's one line says it all. Done through
// the library SDL loads anyway, so the build needs no ALSA of its own.
void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(ignoreAlsaLine);
    // Kept loaded: SDL's own dlopen finds this one, handler and all.
}

// Queues samples in pieces, so that long tones need no big buffer.
void queueWave(int hz, int64_t total) {
    constexpr int64_t piece = 8192;
    std::vector<int16_t> samples;
    for (int64_t first = 0; first < total; first += piece) {
        SquareWaveSamples(hz, total, sampleRate, first, std::min(piece, total - first), samples);
        if (!queueSpeakerSamples(samples.data(), samples.size())) return;
    }
}

} // namespace

bool (*queueSpeakerSamples)(const int16_t* samples, size_t count) = queueOnDevice;
size_t (*speakerSamplesQueued)() = queuedOnDevice;

void OpenSound(bool mute) {
    CloseSound();
    if (mute) return;
    silenceAlsa();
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
    timeline = {};
}

void PauseSound(bool paused) {
    if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void QueueTone(int hz, int64_t startNs, int64_t lengthNs) {
    if (device == 0 || lengthNs <= 0) return;
    const auto anchorAt = [&](int64_t sample) { timeline = {true, startNs, sample, timeline.queuedTotal}; };
    // The device ran out of sound: the timeline starts again a lead ahead.
    if (!timeline.anchored || speakerSamplesQueued() == 0) anchorAt(timeline.queuedTotal + samplesIn(soundLeadNs));
    int64_t start = timeline.anchorSample + samplesIn(startNs - timeline.anchorNs);
    // Behind what is queued already (the clock stalled), or far ahead of it:
    // the timeline no longer matches the device's, so it starts again here.
    if (start < timeline.queuedTotal || start > timeline.queuedTotal + sampleRate) {
        anchorAt(timeline.queuedTotal + samplesIn(soundLeadNs));
        start = timeline.anchorSample;
    }
    const int64_t end = timeline.anchorSample + samplesIn(startNs + lengthNs - timeline.anchorNs);
    queueWave(0, start - timeline.queuedTotal);
    queueWave(hz, end - start);
    timeline.queuedTotal = end;
}
