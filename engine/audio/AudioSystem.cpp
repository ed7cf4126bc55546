#include "engine/audio/AudioSystem.h"

#include "engine/audio/ClipLibrary.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(Engine& engine, AudioBackend& backend)
    : engine_(engine), backend_(&backend) {
    engine_.addSubsystem(*this);
    applyMaster();
}

AudioSystem::~AudioSystem() {
    backend_->stopAll();
    engine_.removeSubsystem(*this);
}

VoiceId AudioSystem::play(const AudioClip& clip, float volume, float pitch, bool loop) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Pitch 0 or below has no meaning for a resampled clip; the lowest step stands in.
    pitch = std::clamp(pitch, 0.1f, 4.0f);
    history_[total_ % kHistory] = {&clip, volume, pitch, engine_.time().frameCount};
    ++total_;
    // A clip of the game's library may still wait for its samples.
    return backend_->play(clips().ready(clip), volume, pitch, loop);
}

ClipLibrary& AudioSystem::clips() {
    if (!clips_)
        clips_ = &ClipLibrary::builtIn();
    return *clips_;
}

void AudioSystem::endFrame() {
    // The game's clips are made one a frame after start-up, so that start-up does not wait
    // for them and their first plays in a fight do not make them.
    clips().synthesizeNext();
}

const PlayedSound& AudioSystem::played(std::size_t i) const {
    std::size_t first = total_ > kHistory ? total_ - kHistory : 0;
    return history_[(first + i) % kHistory];
}

const PlayedSound* AudioSystem::lastPlayed() const {
    return total_ ? &history_[(total_ - 1) % kHistory] : nullptr;
}

void AudioSystem::setMuted(bool muted) {
    muted_ = muted;
    applyMaster();
}

void AudioSystem::setBackground(bool background) {
    background_ = background;
    applyMaster();
}

float AudioSystem::masterVolume() const {
    return muted_ ? 0.0f : background_ ? kBackgroundVolume : 1.0f;
}

void AudioSystem::applyMaster() {
    backend_->setMasterVolume(masterVolume());
}

} // namespace engine
