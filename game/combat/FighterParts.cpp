#include "game/combat/FighterParts.h"

namespace game {

void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out) {
    fighter.getComponentsInChildren<engine::RigidBody>(out, true);
}

} // namespace game
