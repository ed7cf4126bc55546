/*
 * Fills the one global registry with five drawing components, each under the string that names it,
 * so lookups by those names work only after this call.
 */
#include "engine/render/RegisterRender.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

void registerRenderComponents() {
    auto& r = ComponentRegistry::global();
    r.add<Camera>("Camera");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<LineRenderer>("LineRenderer");
    r.add<TextMesh>("TextMesh");
    r.add<ParticleSystem>("ParticleSystem");
}

} // namespace engine
