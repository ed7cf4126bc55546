// The physics subsystem: one Box2D world for the scene. The engine calls it once per fixed
// step (step the world, then deliver the contact and trigger events of that step); the
// physics components find it through Engine::subsystem. Add it before loading scenes.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Collider;
class DebugDrawSink;
namespace physics_detail {
class WorldImpl;
}

// How fast bodies are kept from passing through thin things. Sweep: the world's own sweep
// (the default; see README.md). Box2DBullets: Box2D's continuous collision, with its bullet
// flag on bodies with fastBody. None: neither (for benchmarks).
enum class ContinuousMode { Sweep, Box2DBullets, None };

// The rectangle bodies must stay in, world units.
struct WorldBounds {
    Vec2 min{};
    Vec2 max{};
};

class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    explicit PhysicsWorld(const PhysicsSettings& settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Layer names, matrix, gravity and iterations. A changed matrix refilters every contact.
    void applySettings(const PhysicsSettings& settings);
    const PhysicsSettings& settings() const;

    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool collide);
    void setCollisionMatrix(const CollisionMatrix& matrix);
    const std::string& layerName(int layer) const;
    int layerIndex(std::string_view name) const;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    int velocityIterations() const;
    int positionIterations() const;
    void setIterations(int velocity, int position);

    void setContinuousMode(ContinuousMode mode);
    ContinuousMode continuousMode() const;

    // Bodies whose centre leaves the bounds leave the world. A loose body is destroyed with
    // its object; a body under an assembly (an object with a CollisionGroup: a fighter) stays
    // and is reported by hasLeftWorld, for the game to decide. Without explicit bounds they
    // are the box around the static colliders, 20 units wider on each side and below and 50
    // above; without static colliders there are none.
    void setWorldBounds(WorldBounds bounds);
    void useAutomaticWorldBounds();
    // The bounds in force; false when there are none.
    bool worldBounds(WorldBounds& out) const;
    // A body at or under `object` was outside the bounds after the last step.
    bool hasLeftWorld(const SceneObject& object) const;
    // The watchdog took the fighter at, above or under `object` out of the simulation: its
    // bodies were lost (not a number, absurdly far or fast, a joint torn) and could not be
    // put back in a sound pose (Watchdog.h).
    bool hasBrokenDown(const SceneObject& object) const;

    // The collider whose shape contains the point; where several do, the one whose object
    // has the lowest z (ties: the collider made first). Triggers count. Only layers in the mask.
    Collider* pointQuery(Vec2 point, std::uint32_t layerMask = 0xffffffffu);

    void debugDraw(DebugDrawSink& sink) const;

    int bodyCount() const;
    int touchingContactCount() const;
    // Milliseconds Box2D's own step took in the last world step, by its profile: the rest of
    // a step is this layer's (benchmarks compare the two).
    float lastBox2DStepMilliseconds() const;
    // Events waiting for the next delivery.
    std::size_t pendingEventCount() const;

    // Subsystem hooks.
    void stepWorld(float dt) override;
    void afterStep() override;

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

} // namespace engine
