// A convex polygon collider. The points are taken as their convex hull; a hull of more than
// 8 corners is split into several convex pieces.
#pragma once

#include "engine/physics/Collider.h"

#include <vector>

namespace engine {

class PolygonCollider : public Collider {
public:
    static void describe(FieldTable<PolygonCollider>& t);

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);

    void describeShape(ColliderShapeSink& sink, Vec2 scale) const override;

private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

} // namespace engine
