#include "engine/physics/BoxCollider.h"

#include "engine/physics/PhysicsLimits.h"

#include <cmath>

namespace engine {

void BoxCollider::describe(FieldTable<BoxCollider>& t) {
    describeCommon(t);
    t.field("size", &BoxCollider::size_, "full width and height, local units");
}

void BoxCollider::setSize(Vec2 size) {
    size_ = size;
    geometryChanged();
}

void BoxCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    namespace limits = physics_detail::limits;
    Vec2 c = limits::position({offset_.x * scale.x, offset_.y * scale.y});
    // A zero size still makes the smallest box: a crate must not fall through the floor.
    float hx = limits::extent(size_.x * scale.x) * 0.5f;
    float hy = limits::extent(size_.y * scale.y) * 0.5f;
    Vec2 pts[4] = {
        {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
    sink.polygon(pts, 4);
}

} // namespace engine
