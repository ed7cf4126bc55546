/*
 * Regroups the object as the marker is created or destroyed; leaving_ is set before the second
 * call, so regroup can already see it.
 */
#include "engine/physics/CollisionGroup.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace engine {

void CollisionGroup::onCreate() {
    if (PhysicsWorld* w = physics_detail::findWorld(*this))
        w->impl().regroup(object());
}

void CollisionGroup::onDestroyed() {
    leaving_ = true;
    if (PhysicsWorld* w = physics_detail::findWorld(*this))
        w->impl().regroup(object());
}

} // namespace engine
