/*
 * On being enabled, takes an inactive object from a particle pool, moves it here, shapes its
 * particles by direction and switches it on. Being inactive is what marks a pool object as free,
 * and direction must be set before this component is enabled.
 */
#include "game/combat/ImpactEffect.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/combat/Markers.h"

#include <cmath>

namespace game {

void ImpactEffect::describe(engine::FieldTable<ImpactEffect>& t) {
    using I = ImpactEffect;
    t.field("particleActive", &I::particleActive)
        .field("particleStock", &I::particleStock, "particle pool; filled at the first burst")
        .field("direction", &I::direction)
        .field("colorPart", &I::colorPart)
        .field("ls", &I::ls);
}

void ImpactEffect::fillPool() {
    std::vector<particle*> found;
    // Idle pool objects are inactive, so the search has to include them.
    scene().findObjectsOfType(found, true);
    // The template sizes the pool; an unsized pool takes every marked object there is.
    if (particleStock.empty())
        particleStock.resize(found.size());
    const std::size_t n = std::min(found.size(), particleStock.size());
    for (std::size_t i = 0; i < n; ++i)
        particleStock[i] = &found[i]->object();
}

void ImpactEffect::onEnable() {
    if (particleStock.empty() || !particleStock[0])
        fillPool();
    engine::SceneObject* free = nullptr;
    for (auto& slot : particleStock)
        if (slot && !slot->activeSelf()) {
            free = slot.get();
            break;
        }
    if (!free)
        return; // every pool object is busy: no burst this time
    free->transform().setPosition(object().transform().position());
    engine::ParticleSystem* ps = free->getComponentInChildren<engine::ParticleSystem>(true);
    if (direction.x != 0 || direction.y != 0) {
        // The angle is turned a quarter further: direction (1, 0) gives 90 degrees and (0, 1)
        // gives 180. A zero direction has no angle and takes the sphere below.
        const float deg = std::atan2(direction.y, direction.x) * engine::kRadToDeg + 90;
        free->transform().setRotation(deg);
        if (ps)
            ps->shape = engine::ParticleShape::Cone;
    } else if (ps) {
        ps->shape = engine::ParticleShape::Sphere;
    }
    ls = ps;
    // Activated last, so that position, rotation and shape are in place before the burst starts.
    free->setActive(true);
}

} // namespace game
