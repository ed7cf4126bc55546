/*
 * Rewrites its object's position from the centre and the fighter's aim on each physics step, and
 * leaves it where it is while either reference is missing.
 */
#include "game/objects/Telk.h"

#include "engine/core/SceneObject.h"
#include "game/fighter/PlayerDirection.h"

namespace game {

void Telk::describe(engine::FieldTable<Telk>& t) {
    t.field("playerDir", &Telk::playerDir, "the fighter whose aim is followed")
        .field("Distance", &Telk::Distance, "from the centre along the aim")
        .field("CentreOrbite", &Telk::CentreOrbite, "the centre");
}

void Telk::onPhysicsStep() {
    if (!playerDir || !CentreOrbite)
        return;
    // The aim's own length counts: (0.5, 0) with Distance 4 gives 2 units.
    const engine::Vec2 d = playerDir->direction2;
    object().transform().setPosition(CentreOrbite->transform().position() +
                                     engine::Vec3{d.x, d.y, 0} * Distance);
}

} // namespace game
