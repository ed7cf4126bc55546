/*
 * Turns its object by a fixed angle each physics step, with the sign settled by one random draw at
 * start.
 */
#include "game/objects/permaRotation.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace game {

void permaRotation::describe(engine::FieldTable<permaRotation>& t) {
    t.field("turnSpeed", &permaRotation::turnSpeed, "degrees per physics step")
        .field("sens", &permaRotation::sens, "direction draw in -5..4; above 0 reverses");
}

void permaRotation::onStart() {
    sens = random().range(-5, 5);
    // Zero keeps the sign; a draw of 2 turns a speed of 3 into -3.
    if (sens > 0)
        turnSpeed = -turnSpeed;
}

void permaRotation::onPhysicsStep() {
    engine::Transform& t = object().transform();
    t.setLocalRotation(t.localRotation() + turnSpeed);
}

} // namespace game
