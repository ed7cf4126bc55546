/*
 * Ties a joint component's life to the physics world: enabling creates the Box2D joint, disabling
 * destroys it, and destruction unregisters it. Changes to a joint pass through rebuild, or through
 * reconfigure when the captured pose must be taken afresh.
 */
#include "engine/physics/Joint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace engine {

using namespace physics_detail;

void Joint::onCreate() {
    world_ = findWorld(*this);
}

void Joint::onEnable() {
    if (world_)
        world_->impl().createJoint(*this);
}

void Joint::onDisable() {
    if (world_)
        world_->impl().destroyJoint(*this);
}

void Joint::onDestroyed() {
    if (world_)
        world_->impl().unregisterJoint(*this);
}

void Joint::onReleased() {
    if (!created())
        onDestroyed();
}

void Joint::reconfigure() {
    configured_ = false;
    rebuild();
}

void Joint::rebuild() {
    if (!world_)
        return;
    // The old joint goes first, since native_ holds just one.
    world_->impl().destroyJoint(*this);
    world_->impl().createJoint(*this);
}

void Joint::chooseAnchors(Vec2&, Vec2&) {}

void Joint::setConnectedBody(RigidBody* body) {
    connectedBody_ = body;
    reconfigure();
}

void Joint::setEnableCollision(bool on) {
    enableCollision_ = on;
    rebuild();
}

Vec2 Joint::worldAnchor() const {
    // The joint's own body is body B, so its anchor is B's and the connected one is A's.
    if (native_)
        return fromB2(static_cast<b2Joint*>(native_)->GetAnchorB());
    return object().transform().position().xy();
}

Vec2 Joint::connectedWorldAnchor() const {
    if (native_)
        return fromB2(static_cast<b2Joint*>(native_)->GetAnchorA());
    return worldAnchor();
}

} // namespace engine
