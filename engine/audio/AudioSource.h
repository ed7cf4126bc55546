// Something that makes sound: plays its clip (once or looping) and one-shot clips, at its
// volume and pitch. Without an audio system, or a device, it stays silent.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentType.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1; // 0..1
    float pitch = 1;  // 2 = an octave up
    bool loop = false;
    bool playOnEnable = false;
    bool mute = false;

    static void describe(FieldTable<AudioSource>& t);

    // Plays a clip over whatever else the source plays, at volume x volumeScale. A source
    // that is disabled, on an inactive object, or muted plays nothing.
    void playOneShot(const AudioClip* clip, float volumeScale = 1);
    void playOneShot(const AudioClipRef& clip, float volumeScale = 1) {
        playOneShot(clip.clip, volumeScale);
    }
    // The source's own clip; restarts it when it plays already.
    void play();
    void stop();
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    VoiceId voice_ = kNoVoice;
    float appliedVolume_ = -1;
};

} // namespace engine
