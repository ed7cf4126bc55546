// Every clip the game can name, looked up by name. The built-in library holds the game's
// sound effects, synthesized once at first use; content resolves its clip references here.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ClipLibrary {
public:
    // The game's sound effects: "hit1".."hit4", "kick", "woosh1".."woosh5", "shot1".."shot3",
    // "empty", "clash1".."clash3", "step1".."step3", "death1".."death3", "pickup", "heal",
    // "shrink", "break", "click", "elevator", "electric". Made on first call.
    static ClipLibrary& builtIn();

    // Adds (or replaces, by name) a clip; the returned pointer stays valid for the
    // library's life, and a replaced clip's old pointer stays valid too.
    const AudioClip* add(AudioClip clip);
    const AudioClip* find(std::string_view name) const;
    // Fills ref.clip from ref.name; false when no clip has that name (ref.clip is cleared).
    bool resolve(AudioClipRef& ref) const;
    AudioClipRef ref(std::string_view name) const;
    std::vector<std::string> names() const;
    std::size_t size() const { return live_.size(); }

private:
    std::vector<std::unique_ptr<AudioClip>> all_; // every clip ever added, never freed early
    std::vector<const AudioClip*> live_;          // the current clip of each name
};

} // namespace engine
