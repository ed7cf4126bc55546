#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/PhysicsLimits.h"

#include <cmath>

namespace engine {

void CapsuleCollider::describe(FieldTable<CapsuleCollider>& t) {
    describeCommon(t);
    t.field("size", &CapsuleCollider::size_, "full width and height, local units")
        .enumField("direction", &CapsuleCollider::direction_, {"Vertical", "Horizontal"},
                   "the axis with the round ends");
}

void CapsuleCollider::setSize(Vec2 size) {
    size_ = size;
    geometryChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection d) {
    direction_ = d;
    geometryChanged();
}

void CapsuleCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    namespace limits = physics_detail::limits;
    Vec2 c = limits::position({offset_.x * scale.x, offset_.y * scale.y});
    float w = limits::extent(size_.x * scale.x), h = limits::extent(size_.y * scale.y);
    bool vertical = direction_ == CapsuleDirection::Vertical;
    float across = vertical ? w : h; // the diameter of the round ends
    float along = vertical ? h : w;  // the full length, ends included
    float r = across * 0.5f;
    float half = along * 0.5f - r; // from the centre to each end circle's centre
    if (half <= 0.0001f) {
        // Shorter than it is wide: the round ends meet, a circle remains.
        sink.circle(c, r);
        return;
    }
    Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
    Vec2 side = vertical ? Vec2{1, 0} : Vec2{0, 1};
    Vec2 a = c + axis * half, b = c - axis * half;
    Vec2 box[4] = {b - side * r, b + side * r, a + side * r, a - side * r};
    sink.polygon(box, 4);
    sink.circle(a, r);
    sink.circle(b, r);
}

} // namespace engine
