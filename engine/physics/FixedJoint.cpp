#include "engine/physics/FixedJoint.h"

#include "engine/physics/JointBuild.h"

#include <algorithm>

namespace engine {

void FixedJoint::describe(FieldTable<FixedJoint>& t) {
    describeCommon(t);
    t.field("frequency", &FixedJoint::frequency_, "spring, hertz; 0 is rigid")
        .field("dampingRatio", &FixedJoint::dampingRatio_);
}

void* FixedJoint::makeNative(const physics_detail::JointBodies& bodies) {
    b2WeldJointDef d;
    bodies.fill(d);
    d.referenceAngle = bodies.referenceAngle;
    if (frequency_ > 0)
        b2AngularStiffness(d.stiffness, d.damping, frequency_, std::max(dampingRatio_, 0.0f),
                           bodies.connected, bodies.own);
    return bodies.world.CreateJoint(&d);
}

void FixedJoint::setSpring(float frequency, float dampingRatio) {
    frequency_ = std::max(frequency, 0.0f);
    dampingRatio_ = std::max(dampingRatio, 0.0f);
    rebuild();
}

} // namespace engine
