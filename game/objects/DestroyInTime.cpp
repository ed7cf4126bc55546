/*
 * Counts physics steps and then retires its object. The count restarts on each enable, so a reused
 * object gets its full time again.
 */
#include "game/objects/DestroyInTime.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace game {

void DestroyInTime::describe(engine::FieldTable<DestroyInTime>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("time", &DestroyInTime::time)
        .field("timeToDesactive", &DestroyInTime::timeToDesactive, R::between(INT_MIN, L::kSteps))
        .field("DestroyPerma", &DestroyInTime::DestroyPerma, "destroy instead of switching off");
}

void DestroyInTime::onEnable() {
    time = 0;
}

void DestroyInTime::onPhysicsStep() {
    ++time;
    // A value of 50 ends on the 50th step; zero or less ends on the first.
    if (time >= timeToDesactive) {
        time = 0;
        object().setActive(false);
        if (DestroyPerma)
            scene().destroy(object());
    }
}

} // namespace game
