// Small helpers that life, hits and effect zones share: walking over a fighter's bodies,
// rescaling them one by one, and reaching components of subsystems that are not built yet
// (the enemy AI) by their registered name without depending on their classes.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

#include <string_view>
#include <vector>

namespace game {

// Components reached by registered name, and the fields written through the field table.
// `awaited`: the component's subsystem is not built yet, so nothing registers the name.
// A test checks every entry against the registry: a name that is not registered (and not
// awaited), a field missing or of another kind, or an awaited name that now is registered
// (its callers should use the class directly) all fail it.
namespace byName {
inline constexpr const char* EnnemyDirection = "EnnemyDirection";
struct Field {
    const char* component;
    const char* field;
    engine::FieldKind kind;
    bool awaited;
};
inline constexpr Field kFields[] = {
    {EnnemyDirection, "ChanceAttack", engine::FieldKind::Float, true},
    {EnnemyDirection, "ReposFactor", engine::FieldKind::Int, true},
    {EnnemyDirection, "BigUnit", engine::FieldKind::Bool, true},
};
} // namespace byName

// The first component on `obj` whose registered type has this name, or null.
engine::Component* componentNamed(const engine::SceneObject& obj, std::string_view typeName);
// The same, searching `obj` and its descendants (inactive ones too).
engine::Component* componentNamedInChildren(const engine::SceneObject& obj,
                                            std::string_view typeName);

// Writes a registered field by name when the component has it with that kind; returns
// whether it did. Used for fields of components that this subsystem does not link to.
bool setFieldByName(engine::Component& c, std::string_view field, float value);
bool setFieldByName(engine::Component& c, std::string_view field, int value);
bool setFieldByName(engine::Component& c, std::string_view field, bool value);

// Every rigid body on `fighter` and its descendants, inactive objects included, parents
// before their children.
void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out);

// Multiplies the size of each body's object by its own factor, factor(body, i) for the
// i-th body, as if every body were a separate object: bodies nested under other bodies
// (the rig hangs every part under the lower torso) keep their world position and end
// exactly `factor` times their previous world size, so a parent's change never compounds
// on its child bodies. Objects without a body follow the body they hang from.
template <class F> void scaleBodies(engine::SceneObject& fighter, F&& factor) {
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(fighter, bodies);
    struct Before {
        engine::Vec3 position, worldScale;
    };
    std::vector<Before> before;
    before.reserve(bodies.size());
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
