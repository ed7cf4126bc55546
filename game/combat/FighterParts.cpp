#include "game/combat/FighterParts.h"

namespace game {

namespace {
ScaleScratch makeScaleScratch() {
    constexpr std::size_t kRoom = 64; // a fighter has 14 bodies; grown ones carry more
    ScaleScratch s;
    s.bodies.reserve(kRoom);
    s.before.reserve(kRoom);
    return s;
}
ScaleScratch scratch = makeScaleScratch();
} // namespace

ScaleScratch& scaleScratch() {
    return scratch;
}

void fighterBodies(engine::SceneObject& fighter, std::vector<engine::RigidBody*>& out) {
    fighter.getComponentsInChildren<engine::RigidBody>(out, true);
}

} // namespace game
