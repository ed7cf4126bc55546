// Registers every engine component type (drawing, sound, input, and physics when this build
// has it) with the component registry, before content or the game refer to them.
#pragma once

namespace app {
void registerEngineComponents();
}
