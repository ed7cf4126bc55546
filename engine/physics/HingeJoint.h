// A hinge (revolute joint): the body turns about an anchor point on the connected body or
// the world, optionally within angle limits and driven by a motor.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

// Angle limits in degrees, on the joint angle.
struct JointAngleLimits {
    float min = 0;
    float max = 0;
};

struct JointMotor {
    float motorSpeed = 0;     // degrees per second
    float maxMotorTorque = 0; // physical units
};

class HingeJoint : public Joint {
public:
    static void describe(FieldTable<HingeJoint>& t);

    // Anchor on this body, in the object's local space.
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a);
    // Anchor on the connected body (its local space), or a world point without one. Taken
    // from the anchor's position at creation while autoConfigureConnectedAnchor is set.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec2 a);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void setAutoConfigureConnectedAnchor(bool on);

    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool on);
    // A min above max is taken as the same range the other way round.
    JointAngleLimits limits() const { return {lowerAngle_, upperAngle_}; }
    void setLimits(JointAngleLimits limits);

    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool on);
    JointMotor motor() const { return {motorSpeed_, maxMotorTorque_}; }
    void setMotor(JointMotor motor);

    // Rotation of this body relative to the connected body (or the world) since the joint was
    // made, in degrees, never wrapped.
    float jointAngle() const;
    // Degrees per second.
    float jointSpeed() const;

protected:
    void chooseAnchors(Vec2& own, Vec2& connected) override;
    void* makeNative(const physics_detail::JointBodies& bodies) override;

private:
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    bool autoConfigure_ = true;
    bool useLimits_ = false;
    float lowerAngle_ = 0;
    float upperAngle_ = 0;
    bool useMotor_ = false;
    float motorSpeed_ = 0;
    float maxMotorTorque_ = 10000;
};

} // namespace engine
