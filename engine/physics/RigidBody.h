// A simulated body: the object's world pose follows it after every physics step. Colliders
// on the object and on its descendants (down to the next body) are its shapes.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class PhysicsWorld;
namespace physics_detail {
class WorldImpl;
}

enum class BodyType : std::uint8_t { Dynamic, Kinematic, Static };

class RigidBody : public Component {
public:
    RigidBody();

    static void describe(FieldTable<RigidBody>& t);

    BodyType bodyType() const { return bodyType_; }
    void setBodyType(BodyType type);

    // World pose of the body, degrees never wrapped. Setting them teleports the body (as
    // writing the object's transform does) and wakes it.
    Vec2 position() const;
    float rotation() const;
    void setPosition(Vec2 p);
    void setRotation(float degrees);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees per second.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // Total mass. The colliders keep their size; the mass survives collider rebuilds. Zero,
    // negative and NaN are refused (the mass stays); others are kept within 0.0001..1e6.
    float mass() const { return mass_; }
    void setMass(float mass);
    // Rotational inertia about the centre of mass, from the colliders scaled to the mass.
    float inertia() const;
    Vec2 worldCenterOfMass() const;

    float linearDrag() const { return linearDrag_; }
    void setLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    // Continuous collision against other moving bodies, for small fast things (bullets).
    bool fastBody() const { return fastBody_; }
    void setFastBody(bool on);

    bool isAwake() const;
    void wakeUp();
    void sleep();

    // During the next step, through the solver: the body gets the velocity that reaches the
    // target in that step, joints and contacts still act, and afterwards it gets back the
    // velocity it had before. A later call in the same step replaces the target.
    void movePosition(Vec2 target);
    void moveRotation(float degrees);

    // Forces act during the next step only; impulses change the velocity at once. Torque
    // and angular impulse are in physical units (the angular velocity changes by
    // impulse / inertia radians per second).
    void addForce(Vec2 force);
    void addForceAtPosition(Vec2 force, Vec2 worldPoint);
    void addTorque(float torque);
    void addImpulse(Vec2 impulse);
    void addImpulseAtPosition(Vec2 impulse, Vec2 worldPoint);
    void addAngularImpulse(float impulse);

    // Velocity of the body's material at a world point.
    Vec2 pointVelocity(Vec2 worldPoint) const;

    // In the simulation now: created, enabled and on an active object, with a world.
    bool simulated() const;
    PhysicsWorld* world() const { return world_; }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;
    // Also leaves the world when the component was never created (made early for another).
    void onReleased() override;

private:
    friend class physics_detail::WorldImpl;

    // Designer fields.
    BodyType bodyType_ = BodyType::Dynamic;
    float mass_ = 1;
    float linearDrag_ = 0;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    bool fastBody_ = false;

    // Run-time state, owned by the world.
    PhysicsWorld* world_ = nullptr;
    void* native_ = nullptr;
    std::vector<Collider*> colliders_;
    std::uint32_t effectorStamp_ = 0;
    int index_ = -1;     // in the world's body list, which holds its hot data
    int moveIndex_ = -1; // in the world's list of pending moves
    int depth_ = 0;      // in the hierarchy, so parents are written back before children
    bool hasMove_ = false, hasTurn_ = false;
    bool swept_ = false;
    Vec2 sweptVelocity_{};
    Vec2 sweptFrom_{}, sweptTo_{}; // centre of mass before the step, and where it was held
    float thinnest_ = 0;           // half the smallest extent of its solid shapes
    Vec2 moveTarget_{};
    float turnTarget_ = 0;
    Vec2 savedVelocity_{};
    float savedAngular_ = 0;
};

} // namespace engine
