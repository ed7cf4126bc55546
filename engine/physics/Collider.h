// The base of every collider shape. A collider is a shape of the nearest body on its object
// or above it, or static scenery when there is none; a trigger only reports overlaps. It
// follows its object's world scale and can be enabled and disabled on its own.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RigidBody;
class PhysicsWorld;
namespace physics_detail {
class WorldImpl;
struct ShapeCache;
} // namespace physics_detail

// Receives a collider's geometry as primitives in the collider object's axes, already
// multiplied by the object's world scale. The physics world turns them into shapes.
class ColliderShapeSink {
public:
    virtual ~ColliderShapeSink() = default;
    virtual void circle(Vec2 center, float radius) = 0;
    // A convex polygon; points beyond 8 are split into several pieces.
    virtual void polygon(const Vec2* points, int count) = 0;
    // An open chain of segments, collidable from both sides.
    virtual void chain(const Vec2* points, int count) = 0;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // The fields every collider shares, for the subclasses' field tables.
    template <class T> static void describeCommon(FieldTable<T>& t) {
        t.field("offset", static_cast<Vec2 T::*>(&Collider::offset_),
                FieldRange::finite(fieldLimits::kDistance), "centre shift, local units")
            .field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_),
                   "reports overlaps instead of colliding")
            .field("friction", static_cast<float T::*>(&Collider::friction_),
                   FieldRange::nonNegative(10))
            .field("bounciness", static_cast<float T::*>(&Collider::bounciness_),
                   FieldRange::between(0, 1), "0 no bounce, 1 full bounce")
            .field("density", static_cast<float T::*>(&Collider::density_),
                   FieldRange::nonNegative(fieldLimits::kMass));
    }

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    float friction() const { return friction_; }
    void setFriction(float friction);
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);
    // Share of the body's mass, relative to the body's other colliders.
    float density() const { return density_; }
    void setDensity(float density);

    // The body this collider belongs to, or null for static scenery.
    RigidBody* attachedRigidBody() const { return body_; }
    // Has shapes in the world now (enabled, active, non-degenerate geometry).
    bool inWorld() const { return !fixtures_.empty(); }
    // The world point lies inside one of its shapes.
    bool overlapPoint(Vec2 worldPoint) const;
    PhysicsWorld* world() const { return world_; }

    // Describes the geometry; `scale` is the object's world scale.
    virtual void describeShape(ColliderShapeSink& sink, Vec2 scale) const = 0;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;
    // Also leaves the world when the component was never created (made early for another).
    void onReleased() override;
    void onLayerChanged() override;

protected:
    // Subclasses call this when their geometry changes.
    void geometryChanged();

    Vec2 offset_{};
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    float density_ = 1;

private:
    friend class physics_detail::WorldImpl;

    PhysicsWorld* world_ = nullptr;
    RigidBody* body_ = nullptr;
    void* staticBody_ = nullptr; // scenery: a static body of its own at the object's pose
    std::vector<void*> fixtures_;
    std::unique_ptr<physics_detail::ShapeCache> shapes_;
    std::uint32_t id_ = 0;
    std::uint32_t group_ = 0;
    int layer_ = 0;
    int index_ = -1;     // in the world's collider list, which holds the version it saw
    bool built_ = false; // attached to a body or a scenery body (shapes may still be none)
    // Pose relative to the body and world scale the shapes were built with.
    Vec2 builtPosition_{};
    float builtRotation_ = 0;
    Vec2 builtScale_{1, 1};
};

} // namespace engine
