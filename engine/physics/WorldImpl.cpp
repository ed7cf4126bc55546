/*
 * Sets up the Box2D world with this object as its listener and filter, and on destruction cuts the
 * components loose from it. In between it answers which colliders meet: a collider's layer and
 * group travel inside the Box2D filter, and both shouldCollide overloads end in the same meet()
 * rule. It also switches the continuous collision mode and wakes sleeping bodies.
 */
#include "engine/physics/WorldImpl.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeBuilder.h"

namespace engine::physics_detail {

PhysicsWorld* findWorld(Component& c) {
    return c.engine().subsystem<PhysicsWorld>();
}
WorldImpl::WorldImpl(PhysicsWorld& owner)
    : owner_(owner), world_(b2Vec2(0, -9.81f)), shapeScratch_(std::make_unique<ShapeScratch>()) {
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    world_.SetDestructionListener(this);
    // Box2D's time-of-impact sub-steps move a body without its joints: every hard landing
    // would tear a ragdoll's feet off its legs for a step. Fast bodies get a sweep of
    // their own instead (sweepFastBodies).
    world_.SetContinuousPhysics(false);
    // A default definition gives a static body at the origin, with no RigidBody behind it.
    b2BodyDef def;
    ground_ = world_.CreateBody(&def);
    bodies_.reserve(1024);
    colliders_.reserve(1024);
    joints_.reserve(1024);
    effectors_.reserve(64);
    moves_.reserve(256);
    events_.reserve(1024);
    deliveryBuffer_.reserve(1024);
    deferredEnds_.reserve(64);
    swept_.reserve(64);
    passed_.reserve(256);
    // noteOutside stops adding once outside_ or leaving_ reaches its capacity, so these two
    // reserves also set how many bodies a step can record.
    outside_.reserve(64);
    leaving_.reserve(64);
    detached_.reserve(64);
}

WorldImpl::~WorldImpl() {
    // Components may outlive the world: leave them inert rather than dangling.
    for (BodySlot& slot : bodies_) {
        RigidBody* rb = slot.rb;
        rb->world_ = nullptr;
        rb->native_ = nullptr;
        rb->colliders_.clear();
        rb->index_ = rb->moveIndex_ = -1;
    }
    for (ColliderSlot& slot : colliders_) {
        Collider* c = slot.collider;
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->staticBody_ = nullptr;
        c->fixtures_.clear();
        c->built_ = false;
        c->index_ = -1;
    }
    for (Joint* j : joints_) {
        j->world_ = nullptr;
        j->native_ = nullptr;
    }
    for (PointEffector* e : effectors_) {
        e->world_ = nullptr;
        e->index_ = -1;
    }
    // world_ is destroyed after this body has run, so it must not keep calling back into a
    // half-destroyed object.
    world_.SetContactListener(nullptr);
    world_.SetDestructionListener(nullptr);
}

void WorldImpl::setContinuousMode(ContinuousMode mode) {
    // Set before the loop, because bulletFlag reads it.
    continuousMode_ = mode;
    world_.SetContinuousPhysics(mode == ContinuousMode::Box2DBullets);
    for (BodySlot& slot : bodies_)
        slot.body->SetBullet(bulletFlag(*slot.rb));
}

std::uint64_t WorldImpl::pairKey(const Collider& a, const Collider& b) {
    // The lower id goes in the high half, so ids 3 and 7 give (3 << 32) | 7 in either order.
    std::uint64_t x = a.id_, y = b.id_;
    return x < y ? (x << 32) | y : (y << 32) | x;
}

bool WorldImpl::shouldCollide(const Collider& a, const Collider& b) const {
    return meet(a.layer_, a.group_, b.layer_, b.group_);
}

b2Filter WorldImpl::filterOf(const Collider& c) {
    b2Filter f;
    // The layer is stored as a plain number, not as a bit mask: layer 5 is kept as 5.
    f.categoryBits = static_cast<uint16>(c.layer_);
    // The 32-bit group is split over two 16-bit fields: 0x00050003 puts 3 in maskBits and 5 in
    // groupIndex. The b2Filter overload of shouldCollide joins them again, so the two must change
    // together.
    f.maskBits = static_cast<uint16>(c.group_ & 0xffffu);
    f.groupIndex = static_cast<int16>(static_cast<uint16>(c.group_ >> 16));
    return f;
}

bool WorldImpl::shouldCollide(const b2Filter& a, const b2Filter& b) const {
    auto group = [](const b2Filter& f) {
        return std::uint32_t(f.maskBits) | std::uint32_t(static_cast<uint16>(f.groupIndex)) << 16;
    };
    return meet(a.categoryBits, group(a), b.categoryBits, group(b));
}
void WorldImpl::wakeAll() {
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->GetType() != b2_staticBody)
            b->SetAwake(true);
}

} // namespace engine::physics_detail
