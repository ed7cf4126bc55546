#include "engine/render/Renderable.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderable::onRunningChanged(bool running) {
    if (!running) {
        if (system_)
            system_->untrack(*this);
        return;
    }
    // Only the engine's live scene is drawn (not a scene built aside, such as templates).
    if (&scene() == &engine().scene())
        if (auto* rs = engine().subsystem<RenderSystem>())
            rs->track(*this);
}

} // namespace engine
