/*
 * Exposes a circle's radius as a positive field, reports changes through geometryChanged(), and
 * gives the scaled circle to a sink.
 */
#include "engine/physics/CircleCollider.h"

#include "engine/physics/PhysicsLimits.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider::describe(FieldTable<CircleCollider>& t) {
    describeCommon(t);
    t.field("radius", &CircleCollider::radius_, FieldRange::positive(fieldLimits::kSize),
            "local units");
}

void CircleCollider::setRadius(float radius) {
    radius_ = radius;
    geometryChanged();
}

void CircleCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    namespace limits = physics_detail::limits;
    // Absolute values keep a mirrored object's radius positive: scale (-3, 2) gives 3. The limit
    // takes a full width, hence the doubling and halving.
    float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    sink.circle(limits::position({offset_.x * scale.x, offset_.y * scale.y}),
                limits::extent(2 * radius_ * s) * 0.5f);
}

} // namespace engine
