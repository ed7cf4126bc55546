/*
 * Finds the platform by climbing the parents of the ground object; the fighter version applies
 * that to each foot in turn.
 */
#include "game/objects/Carry.h"

#include "engine/core/SceneObject.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/MoviblePhysic.h"

namespace game::carry {

engine::Vec2 stepOf(const engine::SceneObject* ground) {
    for (const engine::SceneObject* o = ground; o; o = o->parent())
        if (const MoviblePhysic* m = o->getComponent<MoviblePhysic>())
            return m->stepMove();
    return {};
}

engine::Vec2 stepOf(const PlayerDirection& fighter) {
    for (const Pied* foot : {fighter.piedScript1.get(), fighter.piedScript2.get()})
        if (foot && foot->ground()) {
            const engine::Vec2 d = stepOf(foot->ground());
            // A zero step moves on to the other foot, so a fighter with one foot on fixed ground
            // still follows the platform.
            if (d.x != 0 || d.y != 0)
                return d;
        }
    return {};
}

} // namespace game::carry
