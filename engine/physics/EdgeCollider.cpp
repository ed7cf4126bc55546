/*
 * Stores a chain of local points and hands it, shifted and scaled, to the shape sink.
 */
#include "engine/physics/EdgeCollider.h"

namespace engine {

void EdgeCollider::describe(FieldTable<EdgeCollider>& t) {
    describeCommon(t);
    t.field("points", &EdgeCollider::points_, FieldRange::finite(fieldLimits::kDistance),
            "the chain's points in order, local units");
}

void EdgeCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    geometryChanged();
}

void EdgeCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    std::vector<Vec2> pts;
    pts.reserve(points_.size());
    // The offset is added before scaling: x 0.5 with offset 1 and scale 2 lands at 3.
    for (Vec2 p : points_)
        pts.push_back({(p.x + offset_.x) * scale.x, (p.y + offset_.y) * scale.y});
    sink.chain(pts.data(), static_cast<int>(pts.size()));
}

} // namespace engine
