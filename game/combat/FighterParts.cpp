#include "game/combat/FighterParts.h"

namespace game {

engine::Component* componentNamed(const engine::SceneObject& obj, std::string_view typeName) {
    auto& registry = engine::ComponentRegistry::global();
    for (const auto& c : obj.components()) {
        if (!c->alive())
            continue;
        const engine::ComponentType* t = c->componentType();
        if (!t)
            t = registry.typeOf(*c);
        if (t && t->name() == typeName)
            return c.get();
    }
    return nullptr;
}

void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out) {
    fighter.getComponentsInChildren<engine::RigidBody>(out, true);
}

} // namespace game
