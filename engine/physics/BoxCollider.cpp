#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace engine {

void BoxCollider::describe(FieldTable<BoxCollider>& t) {
    describeCommon(t);
    t.field("size", &BoxCollider::size_, FieldRange::positive(limits::kSize),
            "full width and height, local units");
}

void BoxCollider::setSize(Vec2 size) {
    size_ = size;
    geometryChanged();
}

void BoxCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    Vec2 c{offset_.x * scale.x, offset_.y * scale.y};
    float hx = std::fabs(size_.x * scale.x) * 0.5f;
    float hy = std::fabs(size_.y * scale.y) * 0.5f;
    Vec2 pts[4] = {
        {c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
    sink.polygon(pts, 4);
}

} // namespace engine
