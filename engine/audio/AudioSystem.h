// The engine's sound service: plays clips for audio sources on a backend, applies the
// master volume (mute, and the lowered volume while the game is in the background), and
// keeps a short history of what was played, which tests read. It has the game's clips
// synthesized: each on its first play, and one a frame from the start.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

#include <array>
#include <string>

namespace engine {

class ClipLibrary;

struct PlayedSound {
    const AudioClip* clip = nullptr;
    float volume = 0, pitch = 1;
    std::int64_t frame = 0;
};

class AudioSystem : public Subsystem {
public:
    // Volume while the window is unfocused or the game is in the background.
    static constexpr float kBackgroundVolume = 0.25f;

    // Joins the engine's frame loop until destroyed (the engine must outlive it).
    AudioSystem(Engine& engine, AudioBackend& backend);
    ~AudioSystem() override;

    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop);
    void stop(VoiceId v) { backend_->stop(v); }
    bool playing(VoiceId v) const { return backend_->playing(v); }
    void setVolume(VoiceId v, float volume) { backend_->setVolume(v, volume); }

    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setBackground(bool background);
    bool background() const { return background_; }
    float masterVolume() const;

    bool hasDevice() const { return backend_->hasDevice(); }
    AudioBackend& backend() { return *backend_; }

    // The latest plays, newest last (at most kHistory); totalPlayed counts every play.
    static constexpr std::size_t kHistory = 64;
    std::size_t historySize() const { return std::min<std::size_t>(total_, kHistory); }
    const PlayedSound& played(std::size_t i) const; // 0 = oldest kept
    const PlayedSound* lastPlayed() const;
    std::size_t totalPlayed() const { return total_; }

    static AudioSystem* of(Engine& engine) { return engine.subsystem<AudioSystem>(); }

    // The library whose clips it has synthesized (the game's, ClipLibrary::builtIn(), unless
    // set).
    void setClips(ClipLibrary& clips) { clips_ = &clips; }

    void endFrame() override;

private:
    void applyMaster();

    ClipLibrary& clips();

    Engine& engine_;
    AudioBackend* backend_;
    ClipLibrary* clips_ = nullptr;
    bool muted_ = false, background_ = false;
    std::array<PlayedSound, kHistory> history_{};
    std::size_t total_ = 0;
};

} // namespace engine
