#include "engine/physics/FixedJoint.h"

#include <algorithm>

namespace engine {

void FixedJoint::describe(FieldTable<FixedJoint>& t) {
    describeCommon(t);
    t.field("frequency", &FixedJoint::frequency_, FieldRange::nonNegative(1000))
        .field("dampingRatio", &FixedJoint::dampingRatio_, FieldRange::nonNegative(100));
}

void FixedJoint::setSpring(float frequency, float dampingRatio) {
    frequency_ = std::max(frequency, 0.0f);
    dampingRatio_ = std::max(dampingRatio, 0.0f);
    rebuild();
}

} // namespace engine
