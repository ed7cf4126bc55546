#include "game/fighter/Equilibre.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void Equilibre::describe(engine::FieldTable<Equilibre>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("rb2D", &Equilibre::rb2D, "set at creation to the body on this object")
        .field("revSpeed", &Equilibre::revSpeed, R::finite(L::kSpeed))
        .field("revSpeedRatio", &Equilibre::revSpeedRatio, R::finite(L::kForce))
        .field("stun", &Equilibre::stun, R::nonNegative(L::kSteps))
        .field("jump", &Equilibre::jump)
        .field("Adaptation", &Equilibre::Adaptation, R::finite(L::kAngle))
        .field("rot", &Equilibre::rot);
}

void Equilibre::onCreate() {
    rb2D = object().getComponent<engine::RigidBody>();
}

void Equilibre::onPhysicsStep() {
    if (stun >= 1) {
        stun -= 1;
    } else if (rb2D) {
        rb2D->moveRotation(rb2D->rotation() + revSpeed * time().fixedDeltaTime);
    }
    // The speed lags the measure by one step: this step applied the previous one. The
    // measure is the orientation quaternion's z on the never-wrapped angle, so a torso that
    // spun a full turn (z flips sign at 360) rolls on to 720 instead of back: kept, it is
    // how the balance law reads.
    rot = Adaptation + engine::quaternionZ(object().transform().rotation());
    revSpeed = -(rot * revSpeedRatio);
}

} // namespace game
