// A rectangle collider, centred on the object (plus the offset).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    static void describe(FieldTable<BoxCollider>& t);

    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

    void describeShape(ColliderShapeSink& sink, Vec2 scale) const override;

private:
    Vec2 size_{1, 1};
};

} // namespace engine
