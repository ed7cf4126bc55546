/*
 * Welds the body to its connected body with a Box2D weld joint, at the reference angle captured
 * earlier. Changing the spring calls rebuild and not reconfigure, so the captured pose survives.
 */
#include "engine/physics/FixedJoint.h"

#include "engine/physics/JointBuild.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void FixedJoint::describe(FieldTable<FixedJoint>& t) {
    describeCommon(t);
    t.field("frequency", &FixedJoint::frequency_, "spring, hertz; 0 is rigid")
        .field("dampingRatio", &FixedJoint::dampingRatio_);
}

void* FixedJoint::makeNative(const JointBodies& bodies) {
    b2WeldJointDef d;
    bodies.fill(d);
    d.referenceAngle = bodies.referenceAngle;
    // At 0 Hz the definition keeps its zero stiffness, which Box2D solves as a rigid weld. Above
    // that only the angle turns springy.
    if (const float hz = limits::nonNegative(frequency_, limits::kMaxFrequency); hz > 0)
        b2AngularStiffness(d.stiffness, d.damping, hz,
                           limits::nonNegative(dampingRatio_, limits::kMaxDampingRatio),
                           bodies.connected, bodies.own);
    return bodies.world.CreateJoint(&d);
}

void FixedJoint::setSpring(float frequency, float dampingRatio) {
    frequency_ = limits::nonNegative(frequency, limits::kMaxFrequency);
    dampingRatio_ = limits::nonNegative(dampingRatio, limits::kMaxDampingRatio);
    rebuild();
}

} // namespace engine
