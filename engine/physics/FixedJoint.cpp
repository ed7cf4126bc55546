#include "engine/physics/FixedJoint.h"

#include <algorithm>

namespace engine {

void FixedJoint::describe(FieldTable<FixedJoint>& t) {
    describeCommon(t);
    t.field("frequency", &FixedJoint::frequency_, "spring, hertz; 0 is rigid")
        .field("dampingRatio", &FixedJoint::dampingRatio_);
}

void FixedJoint::setSpring(float frequency, float dampingRatio) {
    frequency_ = std::max(frequency, 0.0f);
    dampingRatio_ = std::max(dampingRatio, 0.0f);
    rebuild();
}

} // namespace engine
