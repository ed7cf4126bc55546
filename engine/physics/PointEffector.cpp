/*
 * Ties an effector to the physics world: creation looks the world up, enabling adds the effector
 * to it, and disabling or destruction takes it out. Without a world these steps do nothing.
 */
#include "engine/physics/PointEffector.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace engine {

void PointEffector::describe(FieldTable<PointEffector>& t) {
    t.field("forceMagnitude", &PointEffector::forceMagnitude,
            FieldRange::finite(fieldLimits::kForce), "positive pushes away, negative pulls")
        .enumField("forceMode", &PointEffector::forceMode,
                   {"Constant", "InverseLinear", "InverseSquared"}, "how the force falls off")
        .field("distanceScale", &PointEffector::distanceScale,
               FieldRange::nonNegative(fieldLimits::kDistance));
}

void PointEffector::onCreate() {
    world_ = physics_detail::findWorld(*this);
}

void PointEffector::onEnable() {
    if (world_)
        world_->impl().addEffector(*this);
}

void PointEffector::onDisable() {
    if (world_)
        world_->impl().removeEffector(*this);
}

// Repeats the removal in onDisable, so removeEffector can be called for an effector that is no
// longer listed.
void PointEffector::onDestroyed() {
    if (world_)
        world_->impl().removeEffector(*this);
}

} // namespace engine
