/*
 * Moves an object round the shuttle cycle by writing its position directly. onStart fills the step
 * counters, then on each physics step shuttle::step advances the state and hands back the leg to
 * apply, or null when nothing moves.
 */
#include "game/objects/MovibleObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/objects/Shuttle.h"

namespace game {

void MovibleObject::describe(engine::FieldTable<MovibleObject>& t) {
    using M = MovibleObject;
    t.field("Moove1", &M::Moove1, "first leg, units per second in own axes")
        .field("time1Max", &M::time1Max, "first leg, physics steps")
        .field("time1Actual", &M::time1Actual, "steps left in the first leg")
        .field("Moove2", &M::Moove2, "second leg, units per second in own axes")
        .field("time2Max", &M::time2Max, "second leg, physics steps")
        .field("time2Actual", &M::time2Actual, "steps left in the second leg")
        .field("timePauseMax", &M::timePauseMax, "pause after the second leg, physics steps")
        .field("timePauseActual", &M::timePauseActual, "steps left in the pause")
        .field("state", &M::state, "1 first leg, 2 second leg, 3 pause, else still");
}

void MovibleObject::onStart() {
    // Only the counters are loaded; state keeps its field value, which decides where the cycle
    // begins.
    shuttle::reset(*this);
}

void MovibleObject::onPhysicsStep() {
    if (const engine::Vec2* v = shuttle::step(*this)) {
        engine::Transform& t = object().transform();
        // Legs are speeds per second, so one step covers a fraction: 3 units per second at 0.02 s
        // moves 0.06.
        const float dt = time().fixedDeltaTime;
        // In its own axes: the legs turn with the object.
        const engine::Vec2 d = engine::rotate(*v * dt, t.rotation());
        t.setPosition(t.position() + engine::Vec3{d.x, d.y, 0});
    }
}

} // namespace game
