#include "app/EngineComponents.h"

#include "engine/audio/RegisterAudio.h"
#include "engine/input/RegisterInput.h"
#include "engine/render/RegisterRender.h"

#ifdef RB_HAVE_PHYSICS
#include "engine/physics/RegisterPhysics.h"
#endif

namespace app {

void registerEngineComponents() {
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerInputComponents();
#ifdef RB_HAVE_PHYSICS
    engine::registerPhysicsComponents();
#endif
}

} // namespace app
