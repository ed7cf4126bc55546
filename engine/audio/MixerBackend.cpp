#include "engine/audio/AudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

struct MixerBackend::Converted {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Converted() {
        if (chunk)
            Mix_FreeChunk(chunk);
    }
};

namespace {

// SDL's dummy driver (headless runs) plays into nothing, yet closing it waits for its audio
// thread to wake from a buffer's sleep and then sleep two buffers more to "drain": about
// 70 ms at every exit. So a backend on the dummy device leaves it open when it goes (with
// every channel halted and its chunks freed); the next backend of the process takes it over,
// and the process's exit ends the thread.
bool dummyDeviceKept = false;

bool onDummyDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "dummy") == 0;
}

bool dummyDriverAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER); // the environment's first
    return driver && std::strcmp(driver, "dummy") == 0;
}

void closeDevice() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

std::unique_ptr<MixerBackend> MixerBackend::open(std::string& error) {
    if (dummyDeviceKept) {
        dummyDeviceKept = false;
        if (!dummyDriverAsked()) {
            closeDevice(); // another driver is wanted now
            return open(error);
        }
        std::unique_ptr<MixerBackend> b(new MixerBackend);
        Mix_QuerySpec(&b->frequency_, &b->format_, &b->channels_);
        Mix_AllocateChannels(kChannels);
        Mix_MasterVolume(MIX_MAX_VOLUME);
        return b;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerBackend> b(new MixerBackend);
    Mix_QuerySpec(&b->frequency_, &b->format_, &b->channels_);
    Mix_AllocateChannels(kChannels);
    return b;
}

MixerBackend::~MixerBackend() {
    // Halting takes the device's lock: once it returns, the mixer plays none of our chunks.
    Mix_HaltChannel(-1);
    chunks_.clear();
    if (onDummyDriver()) {
        dummyDeviceKept = true;
        return;
    }
    closeDevice();
}

const MixerBackend::Converted* MixerBackend::convert(const AudioClip& clip, float pitch) {
    // Pitch in hundredths: finer steps are inaudible and would grow the cache.
    int key = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100));
    auto& slot = chunks_[{&clip, key}];
    if (slot)
        return slot.get();
    slot = std::make_unique<Converted>();
    const auto& samples = clip.samples();
    if (samples.empty())
        return slot.get();
    // Claiming a higher source rate plays the samples faster: that is the pitch shift.
    int srcRate = std::max(1, static_cast<int>(std::lround(clip.sampleRate() * key / 100.0)));
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, srcRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0)
        return slot.get();
    std::size_t srcBytes = samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(srcBytes);
    slot->bytes.resize(srcBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(slot->bytes.data(), samples.data(), srcBytes);
    cvt.buf = slot->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        return slot.get();
    slot->bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    slot->chunk = Mix_QuickLoad_RAW(slot->bytes.data(), static_cast<Uint32>(slot->bytes.size()));
    return slot.get();
}

int MixerBackend::channelOf(VoiceId v) const {
    if (v < 0)
        return -1;
    int ch = static_cast<int>(v % kChannels);
    return generation_[static_cast<std::size_t>(ch)] == v / kChannels ? ch : -1;
}

VoiceId MixerBackend::play(const AudioClip& clip, float volume, float pitch, bool loop) {
    const Converted* c = convert(clip, pitch);
    if (!c || !c->chunk)
        return kNoVoice;
    int ch = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels)
        return kNoVoice; // every channel busy: this sound is dropped
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    long gen = nextGeneration_++;
    generation_[static_cast<std::size_t>(ch)] = gen;
    return gen * kChannels + ch;
}

void MixerBackend::stop(VoiceId voice) {
    if (int ch = channelOf(voice); ch >= 0)
        Mix_HaltChannel(ch);
}

bool MixerBackend::playing(VoiceId voice) const {
    int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerBackend::setVolume(VoiceId voice, float volume) {
    if (int ch = channelOf(voice); ch >= 0)
        Mix_Volume(ch,
                   static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerBackend::setMasterVolume(float volume) {
    Mix_MasterVolume(
        static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void MixerBackend::stopAll() {
    Mix_HaltChannel(-1);
}

} // namespace engine
