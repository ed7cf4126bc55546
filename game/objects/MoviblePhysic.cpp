/*
 * Drives a rigid body round the shuttle cycle and tells riders how far it goes in the current
 * step. onPhysicsStep records its move with the step number, and stepMove uses that stamp to
 * choose between the recorded move and a forecast.
 */
#include "game/objects/MoviblePhysic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "game/objects/Shuttle.h"

namespace game {

void MoviblePhysic::describe(engine::FieldTable<MoviblePhysic>& t) {
    using M = MoviblePhysic;
    t.field("Moove1", &M::Moove1, "first leg, units per physics step")
        .field("time1Max", &M::time1Max, "first leg, physics steps")
        .field("time1Actual", &M::time1Actual, "steps left in the first leg")
        .field("Moove2", &M::Moove2, "second leg, units per physics step")
        .field("time2Max", &M::time2Max, "second leg, physics steps")
        .field("time2Actual", &M::time2Actual, "steps left in the second leg")
        .field("timePauseMax", &M::timePauseMax, "pause after the second leg, physics steps")
        .field("timePauseActual", &M::timePauseActual, "steps left in the pause")
        .field("state", &M::state, "1 first leg, 2 second leg, 3 pause, else still")
        .field("objectMov", &M::objectMov, "its own rigid body, taken at start");
}

void MoviblePhysic::onStart() {
    shuttle::reset(*this);
    objectMov = object().getComponent<engine::RigidBody>();
}

void MoviblePhysic::onPhysicsStep() {
    const engine::Vec2* v = shuttle::step(*this);
    // Stamped even when nothing moves, so stepMove returns the zero of a pause instead of
    // forecasting from a state that has already advanced.
    movedStep_ = time().fixedStepCount;
    lastMove_ = {};
    if (v && objectMov) {
        objectMov->movePosition(objectMov->position() + *v);
        lastMove_ = *v;
    }
}

engine::Vec2 MoviblePhysic::stepMove() const {
    // On the last step of a leg, state already names the next one; the recorded move is then the
    // only right answer.
    if (movedStep_ == time().fixedStepCount)
        return lastMove_;
    // Its step is still to come in this one: the leg it is in, if it runs at all.
    if (!isActiveAndEnabled() || !started() || !objectMov)
        return {};
    // Reads the leg without touching the counters, so several riders can ask in one step without
    // shortening it.
    const engine::Vec2* v = shuttle::leg(*this);
    return v ? *v : engine::Vec2{};
}

} // namespace game
