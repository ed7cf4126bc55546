// Where sound goes: our own mixer on an SDL audio device (real or dummy), or nowhere. A backend
// that has no device plays nothing and reports every voice as finished, so the game runs silent.
#pragma once

#include "engine/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Identifies one playing sound; kNoVoice when nothing was started.
using VoiceId = long;
inline constexpr VoiceId kNoVoice = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool hasDevice() const = 0;
    // volume 0..1, pitch > 0 (2 = an octave up, twice as fast).
    virtual VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool playing(VoiceId voice) const = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual void stopAll() = 0;
};

// No device: every call is accepted and nothing sounds.
class NullAudioBackend : public AudioBackend {
public:
    bool hasDevice() const override { return false; }
    VoiceId play(const AudioClip&, float, float, bool) override { return kNoVoice; }
    void stop(VoiceId) override {}
    bool playing(VoiceId) const override { return false; }
    void setVolume(VoiceId, float) override {}
    void setMasterVolume(float) override {}
    void stopAll() override {}
};

// Playback on SDL's audio device, mixed by us: clips are converted to the device's format on
// first play (and once per pitch, which is played by resampling), then mixed on up to 32
// channels, each at its volume times the master volume, clipped once after the sum. The
// game's sounds are synthesized samples, so no decoder library is needed (nor loaded).
class MixerBackend : public AudioBackend {
public:
    // Opens the audio device; nullptr with the reason when there is none.
    static std::unique_ptr<MixerBackend> open(std::string& error);
    ~MixerBackend() override;

    bool hasDevice() const override { return true; }
    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void setMasterVolume(float volume) override;
    void stopAll() override;

    static constexpr int kChannels = 32;

private:
    MixerBackend() = default;
    struct Converted;
    const Converted* convert(const AudioClip& clip, float pitch);
    int channelOf(VoiceId v) const;

    int frequency_ = 0, channels_ = 0;
    unsigned short format_ = 0;
    std::map<std::pair<const AudioClip*, int>, std::unique_ptr<Converted>> chunks_;
    std::vector<long> generation_ = std::vector<long>(kChannels, 0);
    long nextGeneration_ = 1;
};

} // namespace engine
