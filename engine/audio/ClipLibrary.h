// Every clip the game can name, looked up by name. The game's sound effects are data: the
// sounds file (content/sounds.json) lists each clip's synthesizer parameters, and the
// library synthesizes each clip when it is first needed; content resolves its clip
// references here.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Assets.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentErrors;

// The sounds file, relative to the content folder.
inline constexpr const char* kSoundsFile = "sounds.json";

// One clip of a sounds file: its name, how to synthesize it and the seed of its noise.
struct SoundRecipe {
    std::string name;
    SoundParams params;
    std::uint32_t seed = 1;
};

// Reads the value of a sounds file:
//   {"clips": [{"name": "hit1", "wave": "noise", "attack": 0.001, ...}, ...]}
// Parameters left out keep SoundParams' defaults; a clip's seed is its place in the list
// (from 1) unless it sets "seed". Every problem goes to `errors` under `file`, with its
// pointer and field; the clips come back only when there is none.
std::optional<std::vector<SoundRecipe>> readSounds(const nlohmann::json& value,
                                                   const std::string& file, ContentErrors& errors);

class ClipLibrary {
public:
    // The game's sound effects. At first use they are read from the sounds file of the
    // source tree's content folder (tests and tools run on it); the game replaces them with
    // its own content folder's file at start-up (setSounds). Empty when that file is
    // missing or broken: the game then runs silent.
    static ClipLibrary& builtIn();

    // Makes `sounds` the library's clips, in place of all it held. Pointers to earlier
    // clips stay valid (components may still hold them). The clips are named at once and
    // synthesized later: on their first play (AudioSystem::play calls ready), or one per
    // frame in the background (synthesizeNext), so start-up does not wait for them.
    void setSounds(const std::vector<SoundRecipe>& sounds);

    // Adds (or replaces, by name) a clip; the returned pointer stays valid for the
    // library's life, and a replaced clip's old pointer stays valid too.
    const AudioClip* add(AudioClip clip);
    // The clip of that name, maybe not synthesized yet (its samples empty until ready).
    const AudioClip* find(std::string_view name) const;
    // Fills ref.clip from ref.name; false when no clip has that name (ref.clip is cleared).
    bool resolve(AudioClipRef& ref) const;
    AudioClipRef ref(std::string_view name) const;
    std::vector<std::string> names() const;
    std::size_t size() const { return live_.size(); }

    // Synthesizes `clip` now if it is one of this library's clips still waiting; returns it.
    const AudioClip& ready(const AudioClip& clip);
    // Synthesizes the next current clip still waiting; false when none is left.
    bool synthesizeNext();
    std::size_t waiting() const { return pending_.size(); }

private:
    struct Pending {
        AudioClip* clip;
        SoundRecipe recipe;
    };
    void synthesize(std::size_t pendingIndex);

    std::vector<std::unique_ptr<AudioClip>> all_; // every clip ever added, never freed early
    std::vector<const AudioClip*> live_;          // the current clip of each name
    std::vector<Pending> pending_;                // named, not synthesized yet
};

} // namespace engine
