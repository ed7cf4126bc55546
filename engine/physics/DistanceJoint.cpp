/*
 * Turns two anchors and a length into a Box2D distance joint that acts as a rod, a rope or a
 * spring. chooseAnchors settles the world anchors and referenceLength_, and makeNative builds from
 * that stored length, so a plain rebuild keeps it. Setters that move an anchor or change the
 * length call reconfigure; those that change only how the length is held call rebuild.
 */
#include "engine/physics/DistanceJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/JointBuild.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void DistanceJoint::describe(FieldTable<DistanceJoint>& t) {
    describeCommon(t);
    t.field("anchor", &DistanceJoint::anchor_, FieldRange::finite(fieldLimits::kDistance))
        .field("connectedAnchor", &DistanceJoint::connectedAnchor_,
               FieldRange::finite(fieldLimits::kDistance))
        .field("distance", &DistanceJoint::distance_,
               FieldRange::nonNegative(fieldLimits::kDistance), "world units")
        .field("autoConfigureDistance", &DistanceJoint::autoDistance_,
               "take the distance from the anchors at creation")
        .field("maxDistanceOnly", &DistanceJoint::maxDistanceOnly_)
        .field("frequency", &DistanceJoint::frequency_, FieldRange::nonNegative(1000))
        .field("dampingRatio", &DistanceJoint::dampingRatio_, FieldRange::nonNegative(100));
}

void DistanceJoint::chooseAnchors(Vec2& own, Vec2& connected) {
    own = object().transform().transformPoint(Vec3{anchor_}).xy();
    const RigidBody* other = connectedBody();
    connected = other ? other->object().transform().transformPoint(Vec3{connectedAnchor_}).xy()
                      : connectedAnchor_;
    own = limits::position(own);
    connected = limits::position(connected, own);
    // Overwrites distance_, so distance() then reports the measured length: anchors at (0, 0) and
    // (3, 4) give 5.
    if (autoDistance_)
        distance_ = (own - connected).magnitude();
    referenceLength_ = limits::nonNegative(distance_, 4 * limits::kMaxCoordinate);
}

void* DistanceJoint::makeNative(const JointBodies& bodies) {
    b2DistanceJointDef d;
    bodies.fill(d);
    // Coincident anchors give a length of 0, which is raised to Box2D's slop here.
    d.length = std::max(referenceLength_, b2_linearSlop);
    // The rope case is tested first, so frequency_ has no effect while maxDistanceOnly_ is set.
    if (maxDistanceOnly_) {
        d.minLength = 0;
        d.maxLength = d.length;
    } else if (const float hz = limits::nonNegative(frequency_, limits::kMaxFrequency); hz > 0) {
        d.minLength = 0;
        d.maxLength = 1e6f; // no upper stop: the spring alone
        // The stiffness is worked out from both bodies' masses, so a given frequency oscillates
        // alike on light and heavy bodies.
        b2LinearStiffness(d.stiffness, d.damping, hz,
                          limits::nonNegative(dampingRatio_, limits::kMaxDampingRatio),
                          bodies.connected, bodies.own);
    } else {
        // Equal minimum and maximum leave no play, which makes the rod.
        d.minLength = d.maxLength = d.length;
    }
    return bodies.world.CreateJoint(&d);
}

void DistanceJoint::setAnchor(Vec2 a) {
    anchor_ = a;
    reconfigure();
}

void DistanceJoint::setConnectedAnchor(Vec2 a) {
    connectedAnchor_ = a;
    reconfigure();
}

void DistanceJoint::setDistance(float d) {
    distance_ = limits::nonNegative(d, 4 * limits::kMaxCoordinate, distance_);
    // Left on, automatic measuring would overwrite the new length in chooseAnchors.
    autoDistance_ = false;
    reconfigure();
}

void DistanceJoint::setAutoConfigureDistance(bool on) {
    autoDistance_ = on;
    reconfigure();
}

void DistanceJoint::setMaxDistanceOnly(bool on) {
    maxDistanceOnly_ = on;
    rebuild();
}

void DistanceJoint::setSpring(float frequency, float dampingRatio) {
    frequency_ = limits::nonNegative(frequency, limits::kMaxFrequency);
    dampingRatio_ = limits::nonNegative(dampingRatio, limits::kMaxDampingRatio);
    rebuild();
}

float DistanceJoint::currentDistance() const {
    if (auto* j = static_cast<b2DistanceJoint*>(nativeJoint()))
        return j->GetCurrentLength();
    return 0;
}

} // namespace engine
