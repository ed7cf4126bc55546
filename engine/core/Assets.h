// Names of assets that component fields refer to. The audio and render layers define the
// asset classes and resolve the references when content is loaded.
#pragma once

#include <string>

namespace engine {

class AudioClip;

struct AudioClipRef {
    std::string name;
    const AudioClip* clip = nullptr;

    explicit operator bool() const { return clip != nullptr; }
    bool operator==(const AudioClipRef& o) const { return name == o.name && clip == o.clip; }
};

} // namespace engine
