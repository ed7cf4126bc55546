// Registers the sound components with their designer fields.
#pragma once

namespace engine {
void registerAudioComponents();
}
