// Joints in the world: which bodies a joint ties, the anchors captured at its first creation,
// and its Box2D joint made by its own type.
#include "engine/core/SceneObject.h"
#include "engine/physics/JointBuild.h"

#include <algorithm>
#include <cassert>

namespace engine::physics_detail {

namespace {
Vec2 withinReach(Vec2 anchor, const b2Body* body) {
    const Vec2 at = fromB2(body->GetPosition());
    return at + limits::clampLength(anchor - at, limits::kMaxAnchorReach);
}
} // namespace

void WorldImpl::configureJoint(Joint& j, b2Body* own, b2Body* other) {
    Vec2 ownAnchor = j.object().transform().position().xy();
    Vec2 otherAnchor = ownAnchor;
    j.chooseAnchors(ownAnchor, otherAnchor);
    // A lever far longer than the body makes the joint's equations singular in floats (the
    // solver blows up to NaN): anchors stay within reach of their body. The world anchor
    // only stays finite.
    ownAnchor = withinReach(ownAnchor, own);
    otherAnchor = other == ground_ ? limits::position(otherAnchor, ownAnchor)
                                   : withinReach(otherAnchor, other);
    j.localAnchorOwn_ = fromB2(own->GetLocalPoint(toB2(ownAnchor)));
    j.localAnchorConnected_ = fromB2(other->GetLocalPoint(toB2(otherAnchor)));
    j.referenceAngle_ = own->GetAngle() - other->GetAngle();
    j.configured_ = true;
}

void WorldImpl::createJoint(Joint& j) {
    if (j.native_ || !j.world_ || !canChange() || !j.created() || !j.isActiveAndEnabled())
        return;
    RigidBody* own = j.object().getComponent<RigidBody>();
    if (!own)
        return;
    b2Body* ob = ensureBody(*own);
    b2Body* other = ground_;
    RigidBody* connected = nullptr;
    if (j.connectedBody_.wasSet()) {
        connected = j.connectedBody_.get();
        if (!connected || connected == own)
            return;
        other = ensureBody(*connected);
    }
    if (!ob || !other)
        return;
    teleportIfMoved(*own);
    if (connected)
        teleportIfMoved(*connected);
    if (!j.configured_)
        configureJoint(j, ob, other);

    const JointBodies bodies{world_,
                             other,
                             ob,
                             toB2(j.localAnchorConnected_),
                             toB2(j.localAnchorOwn_),
                             j.referenceAngle_,
                             j.enableCollision_};
    auto* made = static_cast<b2Joint*>(j.makeNative(bodies));
    if (!made)
        return;
    made->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(&j);
    j.native_ = made;
    watchdog_.jointMade();
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end())
        joints_.push_back(&j);
}

void WorldImpl::destroyJoint(Joint& j) {
    if (!j.native_)
        return;
    if (!canChange()) {
        assert(!"physics: a joint cannot change inside a world step");
        return;
    }
    watchdog_.jointGone(j.native_);
    world_.DestroyJoint(static_cast<b2Joint*>(j.native_));
    j.native_ = nullptr;
}

void WorldImpl::unregisterJoint(Joint& j) {
    destroyJoint(j);
    std::erase(joints_, &j);
}

void WorldImpl::SayGoodbye(b2Joint* joint) {
    watchdog_.jointGone(joint); // with one of its bodies
    if (auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer))
        j->native_ = nullptr;
}

void WorldImpl::SayGoodbye(b2Fixture* fixture) {
    if (Collider* c = colliderOf(fixture))
        std::erase(c->fixtures_, static_cast<void*>(fixture));
}

} // namespace engine::physics_detail
