// An open chain of line segments (ground outlines, walls), solid from both sides.
#pragma once

#include "engine/physics/Collider.h"

#include <vector>

namespace engine {

class EdgeCollider : public Collider {
public:
    static void describe(FieldTable<EdgeCollider>& t);

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);

    void describeShape(ColliderShapeSink& sink, Vec2 scale) const override;

private:
    std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

} // namespace engine
