#include "engine/audio/AudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

// A clip converted to the device's format: interleaved 16-bit frames.
struct MixerBackend::Converted {
    std::vector<std::int16_t> samples;
};

namespace {

// The voices and the device they are mixed on. One per process: the audio thread reads it
// while the game writes it, always under the device's lock, and it outlives a backend that
// leaves the dummy device open (below).
struct Voice {
    const std::int16_t* samples = nullptr;
    std::size_t length = 0; // in samples, all channels
    std::size_t at = 0;
    float volume = 1;
    bool loop = false;
    bool active = false;
};

struct Device {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec obtained{}; // what the device was opened with
    Voice voices[MixerBackend::kChannels];
    float master = 1;
    std::vector<std::int32_t> sum; // one callback's buffer, made when the device opens
};
// Never destroyed: a dummy device kept open (below) still runs its thread, and so this
// callback, while the process's static objects are being destroyed at exit.
Device& device = *new Device;

// The audio thread: every active voice added into one buffer at its volume, clipped once.
void SDLCALL mix(void*, Uint8* stream, int bytes) {
    const std::size_t n = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    if (device.sum.size() < n) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes)); // never: SDL keeps its size
        return;
    }
    std::int32_t* sum = device.sum.data();
    std::fill(sum, sum + n, 0);
    for (Voice& v : device.voices) {
        if (!v.active)
            continue;
        // Volumes in 1/4096ths: integer sums, and silence stays silence.
        const std::int32_t gain =
            static_cast<std::int32_t>(std::lround(v.volume * device.master * 4096.0f));
        std::size_t i = 0;
        while (i < n && v.active) {
            const std::size_t take = std::min(n - i, v.length - v.at);
            const std::int16_t* from = v.samples + v.at;
            if (gain > 0)
                for (std::size_t k = 0; k < take; ++k)
                    sum[i + k] += (from[k] * gain) >> 12;
            i += take;
            v.at += take;
            if (v.at >= v.length) {
                v.at = 0;
                v.active = v.loop;
            }
        }
    }
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], -32768, 32767));
}

struct Locked {
    Locked() { SDL_LockAudioDevice(device.id); }
    ~Locked() { SDL_UnlockAudioDevice(device.id); }
};

void haltAll() {
    Locked lock;
    for (Voice& v : device.voices)
        v = Voice{};
}

// SDL's dummy driver (headless runs) plays into nothing, yet closing it waits for its audio
// thread to wake from a buffer's sleep and then sleep two buffers more to "drain": about
// 70 ms at every exit. So a backend on the dummy device leaves it open when it goes (with
// every voice halted); the next backend of the process takes it over, and the process's exit
// ends the thread.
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
    SDL_CloseAudioDevice(device.id);
    device.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float unit(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

} // namespace

std::unique_ptr<MixerBackend> MixerBackend::open(std::string& error) {
    if (dummyDeviceKept) {
        dummyDeviceKept = false;
        if (!dummyDriverAsked()) {
            closeDevice(); // another driver is wanted now
            return open(error);
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio: ") + SDL_GetError();
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = mix;
        // No changes allowed: SDL converts to whatever the hardware wants, and the mixer
        // always sees 16-bit stereo at 44.1 kHz.
        device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &device.obtained, 0);
        if (device.id == 0) {
            error = std::string("no audio device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        device.sum.assign(
            static_cast<std::size_t>(device.obtained.samples) * device.obtained.channels, 0);
    }
    std::unique_ptr<MixerBackend> b(new MixerBackend);
    b->frequency_ = device.obtained.freq;
    b->format_ = device.obtained.format;
    b->channels_ = device.obtained.channels;
    {
        Locked lock;
        device.master = 1;
    }
    SDL_PauseAudioDevice(device.id, 0);
    return b;
}

MixerBackend::~MixerBackend() {
    // Halting takes the device's lock: once it returns, the mixer reads none of our clips.
    haltAll();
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
    std::vector<Uint8> bytes(srcBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(bytes.data(), samples.data(), srcBytes);
    cvt.len = static_cast<int>(srcBytes);
    cvt.buf = bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        return slot.get();
    const std::size_t converted = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
    // Whole frames only, so that a loop comes round on its first channel.
    const std::size_t frame = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
    slot->samples.resize(converted / frame * static_cast<std::size_t>(channels_));
    std::memcpy(slot->samples.data(), bytes.data(), slot->samples.size() * sizeof(std::int16_t));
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
    if (!c || c->samples.empty())
        return kNoVoice;
    int ch = -1;
    {
        Locked lock;
        for (int i = 0; i < kChannels && ch < 0; ++i)
            if (!device.voices[i].active)
                ch = i;
        if (ch < 0)
            return kNoVoice; // every channel busy: this sound is dropped
        Voice& v = device.voices[ch];
        v.samples = c->samples.data();
        v.length = c->samples.size();
        v.at = 0;
        v.volume = unit(volume);
        v.loop = loop;
        v.active = true;
    }
    long gen = nextGeneration_++;
    generation_[static_cast<std::size_t>(ch)] = gen;
    return gen * kChannels + ch;
}

void MixerBackend::stop(VoiceId voice) {
    if (int ch = channelOf(voice); ch >= 0) {
        Locked lock;
        device.voices[ch].active = false;
    }
}

bool MixerBackend::playing(VoiceId voice) const {
    int ch = channelOf(voice);
    if (ch < 0)
        return false;
    Locked lock;
    return device.voices[ch].active;
}

void MixerBackend::setVolume(VoiceId voice, float volume) {
    if (int ch = channelOf(voice); ch >= 0) {
        Locked lock;
        device.voices[ch].volume = unit(volume);
    }
}

void MixerBackend::setMasterVolume(float volume) {
    Locked lock;
    device.master = unit(volume);
}

void MixerBackend::stopAll() {
    haltAll();
}

} // namespace engine
