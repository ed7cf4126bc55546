#include "engine/physics/DistanceJoint.h"

#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void DistanceJoint::describe(FieldTable<DistanceJoint>& t) {
    describeCommon(t);
    t.field("anchor", &DistanceJoint::anchor_, FieldRange::finite(limits::kDistance))
        .field("connectedAnchor", &DistanceJoint::connectedAnchor_,
               FieldRange::finite(limits::kDistance))
        .field("distance", &DistanceJoint::distance_, FieldRange::nonNegative(limits::kDistance),
               "world units")
        .field("autoConfigureDistance", &DistanceJoint::autoDistance_,
               "take the distance from the anchors at creation")
        .field("maxDistanceOnly", &DistanceJoint::maxDistanceOnly_)
        .field("frequency", &DistanceJoint::frequency_, FieldRange::nonNegative(1000))
        .field("dampingRatio", &DistanceJoint::dampingRatio_, FieldRange::nonNegative(100));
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
    distance_ = std::max(d, 0.0f);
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
    frequency_ = std::max(frequency, 0.0f);
    dampingRatio_ = std::max(dampingRatio, 0.0f);
    rebuild();
}

float DistanceJoint::currentDistance() const {
    if (auto* j = static_cast<b2DistanceJoint*>(nativeJoint()))
        return j->GetCurrentLength();
    return 0;
}

} // namespace engine
