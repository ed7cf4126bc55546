/*
 * Places its object on a circle round another object on each physics step. onStart settles the
 * sign of the rotation once, and onPhysicsStep adds it to the angle and rebuilds the position from
 * the centre, so the orbit follows a moving centre.
 */
#include "game/objects/Orbite.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

#include <cmath>

namespace game {

void Orbite::describe(engine::FieldTable<Orbite>& t) {
    t.field("distance", &Orbite::distance, "orbit radius")
        .field("sens", &Orbite::sens, "direction draw in -5..4; above 0 reverses")
        .field("CentreOrbite", &Orbite::CentreOrbite, "the centre circled")
        .field("time", &Orbite::time, "current angle, radians; 0 is straight above")
        .field("vitesseRotation", &Orbite::vitesseRotation, "radians per physics step");
}

void Orbite::onStart() {
    sens = random().range(-5, 5);
    // The flip is relative to the sign set in the field, so a negative speed becomes positive.
    if (sens > 0)
        vitesseRotation = -vitesseRotation;
}

void Orbite::onPhysicsStep() {
    if (!CentreOrbite)
        return;
    time += vitesseRotation;
    const engine::Vec3 c = CentreOrbite->transform().position();
    // Sine drives x and cosine y: a quarter turn from the top stands at +x.
    object().transform().setPosition(c +
                                     engine::Vec3{std::sin(time), std::cos(time), 0} * distance);
}

} // namespace game
