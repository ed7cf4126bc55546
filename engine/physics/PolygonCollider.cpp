/*
 * Holds a polygon's corners in local units and, when asked for its shape, passes them on moved and
 * scaled.
 */
#include "engine/physics/PolygonCollider.h"

namespace engine {

void PolygonCollider::describe(FieldTable<PolygonCollider>& t) {
    describeCommon(t);
    t.field("points", &PolygonCollider::points_, FieldRange::finite(fieldLimits::kDistance),
            "corners, local units; their convex hull");
}

void PolygonCollider::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    geometryChanged();
}

// The offset is added before scaling, so it scales too: corner (0.5, 0.5), offset (1, 0) and scale
// (2, 2) give (3, 1).
void PolygonCollider::describeShape(ColliderShapeSink& sink, Vec2 scale) const {
    std::vector<Vec2> pts;
    pts.reserve(points_.size());
    for (Vec2 p : points_)
        pts.push_back({(p.x + offset_.x) * scale.x, (p.y + offset_.y) * scale.y});
    sink.polygon(pts.data(), static_cast<int>(pts.size()));
}

} // namespace engine
