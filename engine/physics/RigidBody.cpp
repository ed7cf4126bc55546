#include "engine/physics/RigidBody.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

void RigidBody::describe(FieldTable<RigidBody>& t) {
    t.enumField("bodyType", &RigidBody::bodyType_, {"Dynamic", "Kinematic", "Static"})
        .field("mass", &RigidBody::mass_, FieldRange::positive(limits::kMass))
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
b2Body* bodyOf(const RigidBody& rb, void* native) {
    (void)rb;
    return static_cast<b2Body*>(native);
}
} // namespace

void RigidBody::onCreate() {
    world_ = findWorld(*this);
    WorldImpl* w = implOf(world_);
    if (!w)
        return;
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
    object().transform().setPosition(p);
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(*this);
}

void RigidBody::setRotation(float degrees) {
    object().transform().setRotation(degrees);
    if (WorldImpl* w = implOf(world_))
        w->teleportIfMoved(*this);
}

Vec2 RigidBody::velocity() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? fromB2(b->GetLinearVelocity()) : Vec2{};
}

void RigidBody::setVelocity(Vec2 v) {
    if (b2Body* b = bodyOf(*this, native_))
        b->SetLinearVelocity(toB2(v));
}

float RigidBody::angularVelocity() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? b->GetAngularVelocity() * kRadToDeg : 0.0f;
}

void RigidBody::setAngularVelocity(float degreesPerSecond) {
    b2Body* b = bodyOf(*this, native_);
    if (b && !b->IsFixedRotation())
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void RigidBody::setMass(float mass) {
    mass_ = std::max(mass, 0.0001f);
    if (WorldImpl* w = implOf(world_))
        w->applyMass(*this);
}

float RigidBody::inertia() const {
    b2Body* b = bodyOf(*this, native_);
    if (!b)
        return 0;
    return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

Vec2 RigidBody::worldCenterOfMass() const {
    b2Body* b = bodyOf(*this, native_);
    return b ? fromB2(b->GetWorldCenter()) : object().transform().position().xy();
}

void RigidBody::setLinearDrag(float drag) {
    linearDrag_ = drag;
    if (b2Body* b = bodyOf(*this, native_))
        b->SetLinearDamping(std::max(drag, 0.0f));
}

void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = drag;
    if (b2Body* b = bodyOf(*this, native_))
        b->SetAngularDamping(std::max(drag, 0.0f));
}

void RigidBody::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (b2Body* b = bodyOf(*this, native_)) {
        b->SetGravityScale(scale);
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
    if (b2Body* b = bodyOf(*this, native_))
        b->SetBullet(on);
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
    if (b2Body* b = bodyOf(*this, native_))
        b->SetAwake(false);
}

void RigidBody::movePosition(Vec2 target) {
    WorldImpl* w = implOf(world_);
    if (!w || !native_)
        return;
    moveTarget_ = target;
    hasMove_ = true;
    w->requestMove(*this);
}

void RigidBody::moveRotation(float degrees) {
    WorldImpl* w = implOf(world_);
    if (!w || !native_)
        return;
    turnTarget_ = degrees;
    hasTurn_ = true;
    w->requestMove(*this);
}

namespace {
b2Body* pushable(void* native) {
    auto* b = static_cast<b2Body*>(native);
    return b && b->IsEnabled() && b->GetType() == b2_dynamicBody ? b : nullptr;
}
} // namespace

void RigidBody::addForce(Vec2 force) {
    if (b2Body* b = pushable(native_))
        b->ApplyForceToCenter(toB2(force), true);
}

void RigidBody::addForceAtPosition(Vec2 force, Vec2 worldPoint) {
    if (b2Body* b = pushable(native_))
        b->ApplyForce(toB2(force), toB2(worldPoint), true);
}

void RigidBody::addTorque(float torque) {
    if (b2Body* b = pushable(native_))
        b->ApplyTorque(torque, true);
}

void RigidBody::addImpulse(Vec2 impulse) {
    if (b2Body* b = pushable(native_))
        b->ApplyLinearImpulseToCenter(toB2(impulse), true);
}

void RigidBody::addImpulseAtPosition(Vec2 impulse, Vec2 worldPoint) {
    if (b2Body* b = pushable(native_))
        b->ApplyLinearImpulse(toB2(impulse), toB2(worldPoint), true);
}

void RigidBody::addAngularImpulse(float impulse) {
    if (b2Body* b = pushable(native_))
        b->ApplyAngularImpulse(impulse, true);
}

Vec2 RigidBody::pointVelocity(Vec2 worldPoint) const {
    b2Body* b = bodyOf(*this, native_);
    return b ? fromB2(b->GetLinearVelocityFromWorldPoint(toB2(worldPoint))) : Vec2{};
}

} // namespace engine
