#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeBuilder.h"
#include "engine/physics/WorldImpl.h"

namespace engine {

using namespace physics_detail;

// Room for a box, a circle or a capsule, made with the component: a collider first switched
// on in play (a hitbox, a pick-up's trigger) builds its shapes without allocating.
Collider::Collider() : shapes_(std::make_unique<ShapeCache>()) {
    constexpr std::size_t kShapes = 3, kNumbers = 20;
    shapes_->shapes.reserve(kShapes);
    shapes_->source.reserve(kNumbers);
    fixtures_.reserve(kShapes);
}
Collider::~Collider() = default;

void Collider::onCreate() {
    world_ = findWorld(*this);
}

void Collider::onEnable() {
    if (world_)
        world_->impl().buildCollider(*this);
}

void Collider::onDisable() {
    if (world_ && built_)
        world_->impl().destroyShapes(*this);
}

void Collider::onDestroyed() {
    if (world_)
        world_->impl().unregisterCollider(*this);
}

void Collider::onReleased() {
    if (!created())
        onDestroyed();
}

void Collider::onLayerChanged() {
    if (world_)
        world_->impl().refilter(*this);
}

void Collider::geometryChanged() {
    if (world_ && built_)
        world_->impl().rebuildCollider(*this, true);
}

void Collider::setOffset(Vec2 offset) {
    offset_ = offset;
    geometryChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_)
        return;
    isTrigger_ = trigger;
    // A solid pair and a trigger pair report different events: start over.
    if (world_ && built_)
        world_->impl().rebuildCollider(*this, false);
}

void Collider::setFriction(float friction) {
    friction_ = friction;
    geometryChanged(); // contacts take the friction when they are made
}

void Collider::setBounciness(float bounciness) {
    bounciness_ = bounciness;
    geometryChanged();
}

void Collider::setDensity(float density) {
    density_ = density;
    if (world_ && body_)
        world_->impl().applyMass(*body_);
}

bool Collider::overlapPoint(Vec2 worldPoint) const {
    for (void* f : fixtures_)
        if (static_cast<const b2Fixture*>(f)->TestPoint(toB2(worldPoint)))
            return true;
    return false;
}

} // namespace engine
