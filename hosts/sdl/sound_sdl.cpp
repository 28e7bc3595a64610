// The PC speaker through SDL audio. Muted or without a device, nothing plays.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host_interface/square_wave.h"
#include "hosts/sdl/sound.h"

namespace {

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

} // namespace

bool SdlSound::DeviceQueue::Queue(const int16_t* samples, size_t count) {
    return SDL_QueueAudio(device, samples, static_cast<Uint32>(count * sizeof(int16_t))) == 0;
}

size_t SdlSound::DeviceQueue::Queued() { return SDL_GetQueuedAudioSize(device) / sizeof(int16_t); }

void SdlSound::Open(bool mute, SampleQueue* queue) {
    Close();
    sampleRate_ = speakerSampleRate;
    if (queue != nullptr) {
        if (!mute) queue_ = queue;
        return;
    }
    if (mute) return;
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "farrowick: no sound: %s\n", SDL_GetError());
        return;
    }
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = speakerSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    device_.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_.device == 0) {
        std::fprintf(stderr, "farrowick: no sound: %s\n", SDL_GetError());
        return;
    }
    sampleRate_ = have.freq;
    queue_ = &device_;
    SDL_PauseAudioDevice(device_.device, 0);
}

void SdlSound::Close() {
    if (device_.device != 0) SDL_CloseAudioDevice(device_.device);
    device_.device = 0;
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    queue_ = nullptr;
    timeline_ = {};
}

void SdlSound::Pause(bool paused) {
    if (device_.device != 0) SDL_PauseAudioDevice(device_.device, paused ? 1 : 0);
}

// Queues samples in pieces, so that long tones need no big buffer; false
// at the first piece the queue refuses, with the samples before it taken.
bool SdlSound::queueWave(int hz, int64_t total) {
    constexpr int64_t piece = 8192;
    std::vector<int16_t> samples;
    for (int64_t first = 0; first < total; first += piece) {
        SquareWaveSamples(hz, total, sampleRate_, first, std::min(piece, total - first), samples);
        if (!queue_->Queue(samples.data(), samples.size())) return false;
        timeline_.givenUpTo += static_cast<int64_t>(samples.size());
    }
    return true;
}

void SdlSound::QueueTone(int hz, int64_t startNs, int64_t lengthNs) {
    if (queue_ == nullptr || lengthNs <= 0) return;
    const int64_t played = timeline_.givenUpTo - static_cast<int64_t>(queue_->Queued());
    const TonePlace place = PlaceTone(timeline_, sampleRate_, startNs, lengthNs, played);
    const ToneTimeline before = timeline_;
    if (queueWave(0, place.startSample - timeline_.givenUpTo) && queueWave(hz, place.endSample - place.startSample)) {
        timeline_ = place.after;
    } else {
        // The device did not take it all: the timeline stays where it was,
        // but for the samples the device has taken.
        const int64_t taken = timeline_.givenUpTo;
        timeline_ = before;
        timeline_.givenUpTo = taken;
    }
}
