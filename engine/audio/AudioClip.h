// A sound the game plays: mono 16-bit samples at a sample rate, with the name content uses
// to refer to it ("hit1", "kick", "woosh3", ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
        : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    float duration() const {
        return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / sampleRate_ : 0.0f;
    }

private:
    std::string name_;
    int sampleRate_ = 22050;
    std::vector<std::int16_t> samples_;
};

} // namespace engine
