#include "engine/physics/HingeJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void HingeJoint::describe(FieldTable<HingeJoint>& t) {
    describeCommon(t);
    t.field("anchor", &HingeJoint::anchor_, FieldRange::finite(limits::kDistance))
        .field("connectedAnchor", &HingeJoint::connectedAnchor_,
               FieldRange::finite(limits::kDistance))
        .field("autoConfigureConnectedAnchor", &HingeJoint::autoConfigure_,
               "take the connected anchor from where the anchor is at creation")
        .field("useLimits", &HingeJoint::useLimits_)
        .field("lowerAngle", &HingeJoint::lowerAngle_, FieldRange::finite(limits::kAngle),
               "degrees, on the joint angle")
        .field("upperAngle", &HingeJoint::upperAngle_, FieldRange::finite(limits::kAngle),
               "degrees, on the joint angle")
        .field("useMotor", &HingeJoint::useMotor_)
        .field("motorSpeed", &HingeJoint::motorSpeed_, FieldRange::finite(limits::kSpeed),
               "degrees per second")
        .field("maxMotorTorque", &HingeJoint::maxMotorTorque_,
               FieldRange::nonNegative(limits::kForce));
}

namespace {
b2RevoluteJoint* revolute(void* p) {
    return static_cast<b2RevoluteJoint*>(p);
}
} // namespace

void HingeJoint::setAnchor(Vec2 a) {
    anchor_ = a;
    reconfigure();
}

void HingeJoint::setConnectedAnchor(Vec2 a) {
    connectedAnchor_ = a;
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
        j->GetBodyB()->SetAwake(true);
    }
}

void HingeJoint::setLimits(JointAngleLimits limits) {
    // Box2D asserts on lower above upper; a reversed pair means the same range.
    lowerAngle_ = std::min(limits.min, limits.max);
    upperAngle_ = std::max(limits.min, limits.max);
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
    motorSpeed_ = motor.motorSpeed;
    maxMotorTorque_ = std::max(motor.maxMotorTorque, 0.0f);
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
    if (!own || !configuredJoint())
        return 0;
    const RigidBody* other = connectedBody();
    float rel = own->rotation() - (other ? other->rotation() : 0.0f);
    return rel - referenceAngleRadians() * kRadToDeg;
}

float HingeJoint::jointSpeed() const {
    if (auto* j = revolute(nativeJoint()))
        return j->GetJointSpeed() * kRadToDeg;
    return 0;
}

} // namespace engine
