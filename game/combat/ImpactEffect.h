// The hit-burst launcher on a hit-effect object ("Effect Ally", "Effect Ennemy"): each time
// the object is switched on it takes a free object from the particle pool, places it at the
// hit and points it along the blow (or bursts in every direction), and switches it on.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace game {

class ImpactEffect : public engine::Component {
public:
    engine::Handle<engine::SceneObject> particleActive;             // not used
    std::vector<engine::Handle<engine::SceneObject>> particleStock; // the pool
    engine::Vec2 direction;  // the blow, set by the caller; (0, 0) bursts in every direction
    engine::Color colorPart; // colour of what was hit; the burst does not use it
    engine::Handle<engine::ParticleSystem> ls; // particle system of the pool object used last

    static void describe(engine::FieldTable<ImpactEffect>& t);
    void onEnable() override;

private:
    void fillPool();
};

} // namespace game
