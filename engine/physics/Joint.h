// The base of the joints. A joint sits on an object with a rigid body and ties that body to
// its connected body, or to a fixed point of the world when none is set. While the joint is
// disabled or its object inactive it is out of the simulation; it comes back as it was.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/physics/RigidBody.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
class WorldImpl;
struct JointBodies;
} // namespace physics_detail

class Joint : public Component {
public:
    template <class T> static void describeCommon(FieldTable<T>& t) {
        t.field("connectedBody", static_cast<Handle<RigidBody> T::*>(&Joint::connectedBody_),
                "the other body; none ties the body to the world")
            .field("enableCollision", static_cast<bool T::*>(&Joint::enableCollision_),
                   "the two bodies still collide with each other");
    }

    // A connected body that was set and then destroyed leaves the joint out of the world
    // (it does not fall back to a world anchor).
    RigidBody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(RigidBody* body);
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // In the simulation now.
    bool inWorld() const { return native_ != nullptr; }
    // World points of the anchor on this body and on the connected body (or the world).
    Vec2 worldAnchor() const;
    Vec2 connectedWorldAnchor() const;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;
    // Also leaves the world when the component was never created (made early for another).
    void onReleased() override;

protected:
    // Re-reads the anchors and the reference pose at the next (re)creation.
    void reconfigure();
    // Rebuilds the Box2D joint when the joint is in the world.
    void rebuild();
    void* nativeJoint() const { return native_; }
    bool configuredJoint() const { return configured_; }
    float referenceAngleRadians() const { return referenceAngle_; }

    // World points of the anchor on this body and on the connected body (or the world), read
    // once when the joint is first made; both at the object's position unless a type says.
    virtual void chooseAnchors(Vec2& own, Vec2& connected);
    // Makes this type's Box2D joint between the bodies, from the anchors and the reference
    // angle captured at the first creation. Null when it cannot be made.
    virtual void* makeNative(const physics_detail::JointBodies& bodies) = 0;

    Handle<RigidBody> connectedBody_;
    bool enableCollision_ = false;

private:
    friend class physics_detail::WorldImpl;

    PhysicsWorld* world_ = nullptr;
    void* native_ = nullptr;
    // Captured at the first creation and kept through disable / enable, so a joint comes
    // back with the same reference pose.
    bool configured_ = false;
    Vec2 localAnchorOwn_{};       // in the own body's frame
    Vec2 localAnchorConnected_{}; // in the connected body's frame, or world for none
    float referenceAngle_ = 0;    // radians, own minus connected
};

} // namespace engine
