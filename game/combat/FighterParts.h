// Small helpers that life, hits and effect zones share: walking over a fighter's bodies and
// rescaling them one by one.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

#include <vector>

namespace game {

// Every rigid body on `fighter` and its descendants, inactive objects included, parents
// before their children.
void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out);

// The lists a rescale goes through, kept from one to the next (made at start-up with room
// for a fighter), so that a pick-up in play allocates nothing.
struct ScaleScratch {
    struct Before {
        engine::Vec3 position, worldScale;
    };
    std::vector<engine::RigidBody*> bodies;
    std::vector<Before> before;
};
ScaleScratch& scaleScratch();

// Multiplies the size of each body's object by its own factor, factor(body, i) for the
// i-th body, as if every body were a separate object: bodies nested under other bodies
// (the rig hangs every part under the lower torso) keep their world position and end
// exactly `factor` times their previous world size, so a parent's change never compounds
// on its child bodies. Objects without a body follow the body they hang from.
template <class F> void scaleBodies(engine::SceneObject& fighter, F&& factor) {
    std::vector<engine::RigidBody*>& bodies = scaleScratch().bodies;
    bodies.clear();
    fighterBodies(fighter, bodies);
    std::vector<ScaleScratch::Before>& before = scaleScratch().before;
    before.clear();
    for (engine::RigidBody* b : bodies)
        before.push_back(
            {b->object().transform().position(), b->object().transform().lossyScale()});
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        engine::Transform& t = bodies[i]->object().transform();
        const float f = factor(*bodies[i], i);
        const engine::Vec3 want = before[i].worldScale * f;
        engine::Vec3 parent{1, 1, 1};
        if (engine::SceneObject* p = bodies[i]->object().parent())
            parent = p->transform().lossyScale();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        t.setLocalScale({div(want.x, parent.x), div(want.y, parent.y), div(want.z, parent.z)});
        t.setPosition(before[i].position);
    }
}

} // namespace game
