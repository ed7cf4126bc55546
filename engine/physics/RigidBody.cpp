/*
 * Passes a component's settings, pose changes and pushes on to its Box2D body, and answers queries
 * from that body. Creation, flags, mass, teleports and pending moves go through world_ and are
 * skipped while it is null; the rest reach the body through native_. Without a body, pose queries
 * fall back to the object's transform and velocities read as zero. Designer settings are stored in
 * their fields before the body is touched, so they are kept even when there is none. Angles are
 * degrees in the interface and radians in Box2D.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void RigidBody::describe(FieldTable<RigidBody>& t) {
    // The labels follow the declaration order of BodyType; keep the two in step when adding a
    // type.
    t.enumField("bodyType", &RigidBody::bodyType_, {"Dynamic", "Kinematic", "Static"})
        .field("mass", &RigidBody::mass_, FieldRange::positive(fieldLimits::kMass))
        .field("linearDrag", &RigidBody::linearDrag_, FieldRange::nonNegative(1000),
               "velocity damping per second")
        .field("angularDrag", &RigidBody::angularDrag_, FieldRange::nonNegative(1000),
               "angular velocity damping per second")
        .field("gravityScale", &RigidBody::gravityScale_, FieldRange::finite(1000))
        .field("freezeRotation", &RigidBody::freezeRotation_)
        .field("fastBody", &RigidBody::fastBody_);
}

namespace {
WorldImpl* implOf(PhysicsWorld* w) {
    return w ? &w->impl() : nullptr;
}
// The header holds the body as a void*, so it needs no Box2D types. Null stays null here, and
// callers test for it.
b2Body* bodyOf(const RigidBody& rb, void* native) {
    (void)rb;
    return static_cast<b2Body*>(native);
}

// After an impulse: a body never leaves faster than the layer allows.
void limitSpeed(b2Body& b) {
    const Vec2 v = fromB2(b.GetLinearVelocity());
    const Vec2 kept = limits::clampLength(v, limits::kMaxSpeed);
    if (kept.x != v.x || kept.y != v.y)
        b.SetLinearVelocity(toB2(kept));
    const float w = b.GetAngularVelocity();
    // The limit is in degrees per second and Box2D's speed in radians, so the limit is converted
    // before the two are compared.
    const float maxW = limits::kMaxAngularSpeed * kDegToRad;
    const float keptW = limits::clamp(w, -maxW, maxW, 0);
    if (keptW != w)
        b.SetAngularVelocity(keptW);
}
} // namespace

// Room for the colliders a part usually carries, its hitbox included: a hitbox first
// switched on in play joins its body without allocating.
RigidBody::RigidBody() {
    colliders_.reserve(8);
}

void RigidBody::onCreate() {
    world_ = findWorld(*this);
    WorldImpl* w = implOf(world_);
    if (!w)
        return;
    // The body has to exist before colliders can be moved over to it, so this comes first.
    w->ensureBody(*this);
    // Colliders that were already in the world below this object now belong to this body.
    w->reattachColliders(object());
}

void RigidBody::onEnable() {
    if (WorldImpl* w = implOf(world_))
        w->enableBody(*this, true);
}

void RigidBody::onDisable() {
    if (WorldImpl* w = implOf(world_))
        w->enableBody(*this, false);
}

void RigidBody::onDestroyed() {
    if (WorldImpl* w = implOf(world_))
        w->destroyBody(*this);
}

// Runs the teardown only for a component that was never created; a created one is left to its own
// onDestroyed call.
void RigidBody::onReleased() {
    if (!created())
        onDestroyed();
}

bool RigidBody::simulated() const {
    b2Body* b = bodyOf(*this, native_);
    return b && b->IsEnabled();
}

void RigidBody::setBodyType(BodyType type) {
    bodyType_ = type;
    if (WorldImpl* w = implOf(world_))
        w->applyBodyFlags(*this);
}

Vec2 RigidBody::position() const {
    // The transform may have been written since the last step. The body takes that pose over
    // first, or it would answer with its old one; this is why a const reader casts const away.
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(const_cast<RigidBody&>(*this));
    if (b2Body* b = bodyOf(*this, native_))
        return fromB2(b->GetPosition());
    return object().transform().position().xy();
}

float RigidBody::rotation() const {
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(const_cast<RigidBody&>(*this));
    if (b2Body* b = bodyOf(*this, native_))
        return b->GetAngle() * kRadToDeg;
    return object().transform().rotation();
}

void RigidBody::setPosition(Vec2 p) {
    if (!limits::finite(p))
        return;
    // The transform is written first and the body then follows it, so both end at the same pose.
    // With no world, only the transform changes.
    object().transform().setPosition(limits::position(p));
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(*this);
}

void RigidBody::setRotation(float degrees) {
    if (!limits::finite(degrees))
        return;
    object().transform().setRotation(limits::angle(degrees));
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(*this);
}

Vec2 RigidBody::velocity() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? fromB2(b->GetLinearVelocity()) : Vec2{};
}

// Velocity has no designer field, so a value set while there is no body is dropped, not applied
// later.
void RigidBody::setVelocity(Vec2 v) {
    b2Body* b = bodyOf(*this, native_);
    if (b && limits::finite(v))
        b->SetLinearVelocity(toB2(limits::clampLength(v, limits::kMaxSpeed)));
}

float RigidBody::angularVelocity() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? b->GetAngularVelocity() * kRadToDeg : 0.0f;
}

void RigidBody::setAngularVelocity(float degreesPerSecond) {
    b2Body* b = bodyOf(*this, native_);
    // In Box2D fixed rotation only stops torques and contacts from turning a body; a velocity set
    // directly would still spin it, so it is refused here.
    if (b && !b->IsFixedRotation() && limits::finite(degreesPerSecond))
        b->SetAngularVelocity(limits::clamp(degreesPerSecond, -limits::kMaxAngularSpeed,
                                            limits::kMaxAngularSpeed, 0) *
                              kDegToRad);
}

void RigidBody::setMass(float mass) {
    // Written as a negated test because every comparison with NaN is false; mass <= 0 would let
    // NaN through.
    if (!(mass > 0))
        return; // zero, negative or NaN: no mass at all is not a mass
    mass_ = limits::mass(mass);
    if (WorldImpl* w = implOf(world_))
        w->applyMass(*this);
}

float RigidBody::inertia() const {
    b2Body* b = bodyOf(*this, native_);
    if (!b)
        return 0;
    // Box2D gives the inertia about the body's origin, so the parallel axis term is taken off.
    // With mass 2, a centre 3 units from the origin and a reported 20, the result is 20 - 2 * 9 =
    // 2.
    return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

Vec2 RigidBody::worldCenterOfMass() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? fromB2(b->GetWorldCenter()) : object().transform().position().xy();
}

void RigidBody::setLinearDrag(float drag) {
    linearDrag_ = limits::nonNegative(drag, limits::kMaxDrag, linearDrag_);
    if (b2Body* b = bodyOf(*this, native_))
        b->SetLinearDamping(linearDrag_);
}

void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = limits::nonNegative(drag, limits::kMaxDrag, angularDrag_);
    if (b2Body* b = bodyOf(*this, native_))
        b->SetAngularDamping(angularDrag_);
}

void RigidBody::setGravityScale(float scale) {
    gravityScale_ =
        limits::clamp(scale, -limits::kMaxGravityScale, limits::kMaxGravityScale, gravityScale_);
    if (b2Body* b = bodyOf(*this, native_)) {
        b->SetGravityScale(gravityScale_);
        // Box2D does not wake a body when its gravity scale changes; a sleeping one would stay
        // where it rests.
        b->SetAwake(true);
    }
}

void RigidBody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (WorldImpl* w = implOf(world_))
        w->applyBodyFlags(*this);
}

void RigidBody::setFastBody(bool on) {
    fastBody_ = on;
    if (WorldImpl* w = implOf(world_))
        if (b2Body* b = bodyOf(*this, native_))
            b->SetBullet(w->bulletFlag(*this));
}

bool RigidBody::isAwake() const {
    b2Body* b = bodyOf(*this, native_);
    return b && b->IsAwake();
}

void RigidBody::wakeUp() {
    if (b2Body* b = bodyOf(*this, native_))
        b->SetAwake(true);
}

void RigidBody::sleep() {
    // Putting a Box2D body to sleep also zeroes its velocities and pending forces.
    if (b2Body* b = bodyOf(*this, native_))
        b->SetAwake(false);
}

void RigidBody::movePosition(Vec2 target) {
    WorldImpl* w = implOf(world_);
    if (!w || !native_ || !limits::finite(target))
        return;
    moveTarget_ = limits::position(target);
    // Position and rotation have separate flags and targets, so both can be requested for one step
    // and neither call overwrites the other.
    hasMove_ = true;
    w->requestMove(*this);
}

void RigidBody::moveRotation(float degrees) {
    WorldImpl* w = implOf(world_);
    if (!w || !native_ || !limits::finite(degrees))
        return;
    turnTarget_ = limits::angle(degrees);
    hasTurn_ = true;
    w->requestMove(*this);
}

namespace {
// Gives the body only when it is enabled and dynamic; for null the callers drop the push.
b2Body* pushable(void* native) {
    auto* b = static_cast<b2Body*>(native);
    return b && b->IsEnabled() && b->GetType() == b2_dynamicBody ? b : nullptr;
}
// A push with a NaN in it, or at a NaN point, is no push at all.
bool usable(Vec2 v) {
    return limits::finite(v);
}
b2Vec2 force(Vec2 f) {
    return toB2(limits::clampLength(f, limits::kMaxForce));
}
b2Vec2 impulse(Vec2 i) {
    return toB2(limits::clampLength(i, limits::kMaxImpulse));
}
b2Vec2 point(Vec2 p) {
    return toB2(limits::position(p));
}
} // namespace

void RigidBody::addForce(Vec2 f) {
    // The last argument wakes a sleeping body, for which Box2D would otherwise discard the force.
    // The velocity changes only in the step, so there is no speed to limit here.
    if (b2Body* b = pushable(native_); b && usable(f))
        b->ApplyForceToCenter(force(f), true);
}

void RigidBody::addForceAtPosition(Vec2 f, Vec2 worldPoint) {
    if (b2Body* b = pushable(native_); b && usable(f) && usable(worldPoint))
        b->ApplyForce(force(f), point(worldPoint), true);
}

void RigidBody::addTorque(float torque) {
    // std::clamp returns NaN unchanged, so finiteness is tested before it.
    if (b2Body* b = pushable(native_); b && limits::finite(torque))
        b->ApplyTorque(std::clamp(torque, -limits::kMaxForce, limits::kMaxForce), true);
}

void RigidBody::addImpulse(Vec2 i) {
    if (b2Body* b = pushable(native_); b && usable(i)) {
        b->ApplyLinearImpulseToCenter(impulse(i), true);
        // Limiting the impulse alone does not bound the speed: impulses add up, and at mass 0.0001
        // an impulse of 1 adds a speed of 10000.
        limitSpeed(*b);
    }
}

void RigidBody::addImpulseAtPosition(Vec2 i, Vec2 worldPoint) {
    if (b2Body* b = pushable(native_); b && usable(i) && usable(worldPoint)) {
        b->ApplyLinearImpulse(impulse(i), point(worldPoint), true);
        limitSpeed(*b);
    }
}

void RigidBody::addAngularImpulse(float i) {
    if (b2Body* b = pushable(native_); b && limits::finite(i)) {
        b->ApplyAngularImpulse(std::clamp(i, -limits::kMaxImpulse, limits::kMaxImpulse), true);
        limitSpeed(*b);
    }
}

Vec2 RigidBody::pointVelocity(Vec2 worldPoint) const {
    b2Body* b = bodyOf(*this, native_);
    // Adds the spin's share to the velocity of the centre of mass: turning at 2 radians per
    // second, a point 3 units from the centre gains a speed of 6 at right angles to that line.
    return b ? fromB2(b->GetLinearVelocityFromWorldPoint(toB2(worldPoint))) : Vec2{};
}

} // namespace engine
