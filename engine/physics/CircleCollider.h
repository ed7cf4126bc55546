// A circle collider. Under a non-uniform scale the radius follows the larger axis.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CircleCollider : public Collider {
public:
    static void describe(FieldTable<CircleCollider>& t);

    float radius() const { return radius_; }
    void setRadius(float radius);

    void describeShape(ColliderShapeSink& sink, Vec2 scale) const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
