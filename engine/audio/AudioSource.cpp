/*
 * Plays a component's clips through the engine's AudioSystem and tracks one voice, the one play()
 * started. One-shots go out without their voice being kept, so stop(), isPlaying() and the volume
 * updates in onFrame() never reach them. Disabling or destroying the source ends the tracked
 * voice.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

void AudioSource::describe(FieldTable<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume, FieldRange::between(0, 1))
        .field("pitch", &AudioSource::pitch, FieldRange::between(0.1, 10), "1 = as recorded")
        .field("loop", &AudioSource::loop)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("mute", &AudioSource::mute);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
    if (!c || mute || !isActiveAndEnabled())
        return;
    if (auto* audio = AudioSystem::of(engine()))
        audio->play(*c, volume * volumeScale, pitch, false);
}

void AudioSource::play() {
    // Comes before the checks, so play() on a muted or disabled source still ends the sound it
    // had.
    stop();
    if (!clip.clip || mute || !isActiveAndEnabled())
        return;
    if (auto* audio = AudioSystem::of(engine())) {
        voice_ = audio->play(*clip.clip, volume, pitch, loop);
        appliedVolume_ = volume;
    }
}

void AudioSource::stop() {
    if (voice_ != kNoVoice)
        if (auto* audio = AudioSystem::of(engine()))
            audio->stop(voice_);
    // Cleared even without an audio system, so a repeated stop() does nothing.
    voice_ = kNoVoice;
}

bool AudioSource::isPlaying() const {
    if (voice_ == kNoVoice)
        return false;
    // voice_ keeps its value after a clip runs out, so the backend has to say whether it still
    // sounds.
    auto* audio = AudioSystem::of(engine());
    return audio && audio->playing(voice_);
}

void AudioSource::onEnable() {
    if (playOnEnable)
        play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onFrame() {
    // A volume change reaches the sound that already plays.
    if (voice_ != kNoVoice && volume != appliedVolume_)
        if (auto* audio = AudioSystem::of(engine())) {
            audio->setVolume(voice_, mute ? 0 : volume);
            appliedVolume_ = volume;
        }
}

void AudioSource::onDestroyed() {
    stop();
}

} // namespace engine
