/*
 * Calls the registration functions of the render, audio, input and physics layers in turn, so that
 * start-up needs a single call.
 */
#include "app/EngineComponents.h"

#include "engine/audio/RegisterAudio.h"
#include "engine/input/RegisterInput.h"
#include "engine/render/RegisterRender.h"

#include "engine/physics/RegisterPhysics.h"

namespace app {

void registerEngineComponents() {
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerInputComponents();
    engine::registerPhysicsComponents();
}

} // namespace app
