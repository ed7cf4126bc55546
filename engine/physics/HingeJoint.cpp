/*
 * Builds a Box2D revolute joint and keeps its limits and motor in step with the component. Moving
 * an anchor goes through reconfigure, which remakes the joint, while limit and motor setters store
 * the value and then change the live joint in place, if there is one. Fields and public values are
 * in degrees; Box2D works in radians, so each crossing converts.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/JointBuild.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void HingeJoint::describe(FieldTable<HingeJoint>& t) {
    describeCommon(t);
    t.field("anchor", &HingeJoint::anchor_, "on this body, local units")
        .field("connectedAnchor", &HingeJoint::connectedAnchor_,
               "on the connected body (local), or a world point without one")
        .field("autoConfigureConnectedAnchor", &HingeJoint::autoConfigure_,
               "take the connected anchor from where the anchor is at creation")
        .field("useLimits", &HingeJoint::useLimits_)
        .field("lowerAngle", &HingeJoint::lowerAngle_, "degrees, on the joint angle")
        .field("upperAngle", &HingeJoint::upperAngle_, "degrees, on the joint angle")
        .field("useMotor", &HingeJoint::useMotor_)
        .field("motorSpeed", &HingeJoint::motorSpeed_, "degrees per second")
        .field("maxMotorTorque", &HingeJoint::maxMotorTorque_);
}

namespace {
b2RevoluteJoint* revolute(void* p) {
    return static_cast<b2RevoluteJoint*>(p);
}
// Box2D asserts on lower above upper (NaN included); a reversed pair means the same range.
JointAngleLimits ordered(float a, float b) {
    // Both angles pass through limits::angle before they are compared; 90 and -30 come back as -30
    // to 90.
    a = limits::angle(a);
    b = limits::angle(b);
    return {std::min(a, b), std::max(a, b)};
}
float motorSpeed(float degreesPerSecond) {
    return limits::clamp(degreesPerSecond, -limits::kMaxAngularSpeed, limits::kMaxAngularSpeed, 0);
}
float motorTorque(float torque) {
    return limits::nonNegative(torque, limits::kMaxMotorTorque);
}
} // namespace

void HingeJoint::chooseAnchors(Vec2& own, Vec2& connected) {
    own = object().transform().transformPoint(Vec3{anchor_}).xy();
    const RigidBody* other = connectedBody();
    if (autoConfigure_) {
        connected = own;
        // The local value is written back, so connectedAnchor() reports the point in use, and it
        // is still there if automatic configuration is later switched off.
        connectedAnchor_ =
            other ? other->object().transform().inverseTransformPoint(Vec3{own}).xy() : own;
    } else {
        connected = other ? other->object().transform().transformPoint(Vec3{connectedAnchor_}).xy()
                          : connectedAnchor_;
    }
}

void* HingeJoint::makeNative(const JointBodies& bodies) {
    b2RevoluteJointDef d;
    bodies.fill(d);
    // Box2D subtracts this from the bodies' relative rotation, so the joint angle reads 0 at the
    // captured pose.
    d.referenceAngle = bodies.referenceAngle;
    // Ordered here as well as in setLimits, because the field table binds the two angles directly
    // and can fill them in reverse.
    const JointAngleLimits range = ordered(lowerAngle_, upperAngle_);
    // The range and motor values are filled in even when switched off, so setUseLimits and
    // setUseMotor need only flip a flag on the live joint.
    d.enableLimit = useLimits_;
    d.lowerAngle = range.min * kDegToRad;
    d.upperAngle = range.max * kDegToRad;
    d.enableMotor = useMotor_;
    d.motorSpeed = motorSpeed(motorSpeed_) * kDegToRad;
    d.maxMotorTorque = motorTorque(maxMotorTorque_);
    return bodies.world.CreateJoint(&d);
}

void HingeJoint::setAnchor(Vec2 a) {
    anchor_ = a;
    reconfigure();
}

void HingeJoint::setConnectedAnchor(Vec2 a) {
    connectedAnchor_ = a;
    // Left on, chooseAnchors would replace the point just given.
    autoConfigure_ = false;
    reconfigure();
}

void HingeJoint::setAutoConfigureConnectedAnchor(bool on) {
    autoConfigure_ = on;
    reconfigure();
}

void HingeJoint::setUseLimits(bool on) {
    useLimits_ = on;
    if (auto* j = revolute(nativeJoint())) {
        j->EnableLimit(on);
        // Body B is the joint's own body; Box2D does not solve sleeping bodies, so it has to be
        // awake for the limit to act.
        j->GetBodyB()->SetAwake(true);
    }
}

void HingeJoint::setLimits(JointAngleLimits limits) {
    const JointAngleLimits range = ordered(limits.min, limits.max);
    lowerAngle_ = range.min;
    upperAngle_ = range.max;
    if (auto* j = revolute(nativeJoint())) {
        j->SetLimits(lowerAngle_ * kDegToRad, upperAngle_ * kDegToRad);
        j->GetBodyB()->SetAwake(true);
    }
}

void HingeJoint::setUseMotor(bool on) {
    useMotor_ = on;
    if (auto* j = revolute(nativeJoint()))
        j->EnableMotor(on);
}

void HingeJoint::setMotor(JointMotor motor) {
    // The bounded values are what gets stored, so motor() may return less than was asked for.
    motorSpeed_ = motorSpeed(motor.motorSpeed);
    maxMotorTorque_ = motorTorque(motor.maxMotorTorque);
    if (auto* j = revolute(nativeJoint())) {
        j->SetMotorSpeed(motorSpeed_ * kDegToRad);
        j->SetMaxMotorTorque(maxMotorTorque_);
    }
}

float HingeJoint::jointAngle() const {
    if (auto* j = revolute(nativeJoint()))
        return j->GetJointAngle() * kRadToDeg;
    // Out of the world: the same measure from the bodies' rotations.
    const RigidBody* own = object().getComponent<RigidBody>();
    // Until the joint has been configured there is no reference angle to measure from.
    if (!own || !configuredJoint())
        return 0;
    const RigidBody* other = connectedBody();
    float rel = own->rotation() - (other ? other->rotation() : 0.0f);
    // With this body at 50 degrees, the other at 20 and a reference of 10, the angle is 20.
    return rel - referenceAngleRadians() * kRadToDeg;
}

float HingeJoint::jointSpeed() const {
    if (auto* j = revolute(nativeJoint()))
        return j->GetJointSpeed() * kRadToDeg;
    return 0;
}

} // namespace engine
