// A capsule collider (a box with round ends), built from a box and two circles. Its size is
// the full width and height; the ends are round along `direction`.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleDirection : std::uint8_t { Vertical, Horizontal };

class CapsuleCollider : public Collider {
public:
    static void describe(FieldTable<CapsuleCollider>& t);

    Vec2 size() const { return size_; }
    void setSize(Vec2 size);
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection d);

    void describeShape(ColliderShapeSink& sink, Vec2 scale) const override;

private:
    Vec2 size_{0.5f, 1};
    CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

} // namespace engine
