/*
 * Makes AudioSource known to the global component registry as "AudioSource".
 */
#include "engine/audio/RegisterAudio.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void registerAudioComponents() {
    ComponentRegistry::global().add<AudioSource>("AudioSource");
}

} // namespace engine
