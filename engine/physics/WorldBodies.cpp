// Bodies in the world: making a body's Box2D body, its mass, its flags, teleports, moves,
// and taking it out again.
#include "engine/core/SceneObject.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>
#include <cassert>

namespace engine::physics_detail {

// Pairs a RigidBody with a Box2D body and a slot in bodies_, and carries changes of the component
// and its object into Box2D. ensureBody makes both on first need, applyMass derives the mass from
// the attached colliders, teleportIfMoved pushes a changed transform across, and destroyBody
// undoes it and rebuilds the surviving colliders elsewhere. Changes to a Box2D body are dropped
// while canChange() says no. findBody ties colliders to bodies: the nearest living body at or
// above the object wins, and leavingBody_ is passed over while it is being taken out.
RigidBody* WorldImpl::findBody(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->alive() && rb != leavingBody_)
                    return rb;
    return nullptr;
}

// The nearest group at or above the object wins, so a group nested in another keeps its own
// colliders; 0 means no group.
std::uint32_t WorldImpl::groupOf(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* g = dynamic_cast<CollisionGroup*>(comp.get()))
                if (g->alive() && !g->leaving_)
                    return g->id();
    return 0;
}

namespace {
b2BodyType nativeType(BodyType t) {
    switch (t) {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

bool destroyedAbove(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->parent())
        if (o->destroyed())
            return true;
    return false;
}
} // namespace

// Depth counts the object's ancestors: a root has 0, a grandchild 2. The walk goes on past the
// first body it finds, because the depth needs the whole chain.
void WorldImpl::updateNesting(RigidBody& rb) {
    int depth = 0;
    bool nested = false;
    for (const SceneObject* o = rb.object().parent(); o; o = o->parent()) {
        ++depth;
        if (!nested)
            for (auto& comp : o->components())
                if (auto* other = dynamic_cast<RigidBody*>(comp.get()); other && other->alive())
                    nested = true;
    }
    if (depth != rb.depth_)
        bodiesUnsorted_ = true;
    rb.depth_ = depth;
    slotOf(rb).nested = nested;
}

void WorldImpl::addSlot(RigidBody& rb, b2Body* body) {
    rb.index_ = static_cast<int>(bodies_.size());
    bodies_.push_back({&rb, body, &rb.object(), rb.object().transformVersion(), false,
                       std::min(0.1f, std::max(rb.thinnest_, 0.05f))});
}

// The last slot fills the hole, so the list's order is lost and the caller has to mark it
// unsorted. index_ is cleared last: when rb itself holds the last slot, renumbering the moved slot
// writes rb's own index.
void WorldImpl::removeSlot(RigidBody& rb) {
    const auto i = static_cast<std::size_t>(rb.index_);
    bodies_[i] = bodies_.back();
    bodies_[i].rb->index_ = static_cast<int>(i);
    bodies_.pop_back();
    rb.index_ = -1;
}

b2Body* WorldImpl::ensureBody(RigidBody& rb) {
    if (rb.native_)
        return nativeBody(rb.native_);
    if (!canChange() || !rb.alive())
        return nullptr;
    rb.world_ = &owner_;
    sanitize(rb);
    const NativePose pose = nativePose(rb.object().transform());
    b2BodyDef def;
    def.type = nativeType(rb.bodyType_);
    def.position = pose.position;
    def.angle = pose.angle;
    def.linearDamping = rb.linearDrag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = bulletFlag(rb);
    // A body made early for a collider or joint waits for its own creation to join in.
    def.enabled = rb.created() && rb.isActiveAndEnabled();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    b2Body* body = world_.CreateBody(&def);
    // native_ and the slot come before updateNesting and applyMass, which look the body up through
    // them.
    rb.native_ = body;
    addSlot(rb, body);
    bodiesUnsorted_ = true;
    rb.depth_ = -1;
    updateNesting(rb);
    applyMass(rb);
    return body;
}

void WorldImpl::sanitize(RigidBody& rb) {
    rb.mass_ = limits::mass(rb.mass_);
    rb.linearDrag_ = limits::nonNegative(rb.linearDrag_, limits::kMaxDrag);
    rb.angularDrag_ = limits::nonNegative(rb.angularDrag_, limits::kMaxDrag, 0.05f);
    rb.gravityScale_ =
        limits::clamp(rb.gravityScale_, -limits::kMaxGravityScale, limits::kMaxGravityScale, 1);
}

void WorldImpl::applyMass(RigidBody& rb) {
    b2Body* b = nativeBody(rb.native_);
    if (!b || b->GetType() != b2_dynamicBody || !canChange())
        return;
    // Box2D sees density 0 on every shape; the mass comes from here, so that setting it
    // keeps the shapes' size and survives their rebuilds.
    float total = 0, io = 0;
    b2Vec2 center(0, 0);
    float thinnest = 0;
    for (const Collider* c : rb.colliders_) {
        if (c->isTrigger_)
            continue;
        for (void* p : c->fixtures_) {
            const b2Shape* shape = static_cast<const b2Fixture*>(p)->GetShape();
            for (int32 i = 0; i < shape->GetChildCount(); ++i) {
                b2AABB box;
                shape->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), i);
                // Extents are half widths, taken along the body's own axes: a box 2 by 0.1 lying
                // straight gives 0.05.
                b2Vec2 ext = box.GetExtents();
                float t = std::min(ext.x, ext.y);
                thinnest = thinnest == 0 ? t : std::min(thinnest, t);
            }
        }
        const float density = limits::nonNegative(c->density_, limits::kMaxDensity);
        // A weightless collider has already counted towards the thinnest shape but takes no part
        // in the mass.
        if (density <= 0)
            continue;
        for (void* p : c->fixtures_) {
            const b2Fixture* f = static_cast<const b2Fixture*>(p);
            b2MassData md;
            f->GetShape()->ComputeMass(&md, density);
            total += md.mass;
            center += md.mass * md.center;
            io += md.I;
        }
    }
    rb.thinnest_ = thinnest;
    // Held between 0.05 and 0.1: a thinnest shape of 0.02 gives 0.05, 0.07 stays, 0.3 gives 0.1.
    slotOf(rb).minReach = std::min(0.1f, std::max(thinnest, 0.05f));
    const float m = limits::mass(rb.mass_);
    float ic;
    if (total > 0) {
        center = (1.0f / total) * center;
        // io is about the body's origin; taking off total * |center|^2 moves it to the centre of
        // mass, and m / total scales it to the wanted mass. With total 4, io 10, center (1, 0) and
        // m 2 this gives (10 - 4) * 0.5 = 3, and md.I below becomes 3 + 2 = 5.
        ic = (io - total * b2Dot(center, center)) * (m / total);
    } else {
        center.SetZero();
        ic = 0.1f * m; // no solid shape: a small round body
    }
    const float cc = m * b2Dot(center, center);
    // Box2D subtracts m * |c|^2 again and asserts the rest is positive; keep a margin that
    // float rounding cannot eat.
    ic = std::max(ic, 1e-7f + cc * 1e-5f);
    b2MassData md;
    md.mass = m;
    md.center = center;
    md.I = ic + cc;
    b->SetMassData(&md);
}

void WorldImpl::applyBodyFlags(RigidBody& rb) {
    b2Body* b = nativeBody(rb.native_);
    if (!b || !canChange())
        return;
    sanitize(rb);
    if (b->GetType() != nativeType(rb.bodyType_))
        b->SetType(nativeType(rb.bodyType_));
    b->SetLinearDamping(rb.linearDrag_);
    b->SetAngularDamping(rb.angularDrag_);
    b->SetGravityScale(rb.gravityScale_);
    if (b->IsFixedRotation() != rb.freezeRotation_)
        b->SetFixedRotation(rb.freezeRotation_);
    b->SetBullet(bulletFlag(rb));
    // Last, because SetType and SetFixedRotation make Box2D work the mass out again from the
    // shapes, whose density is 0.
    applyMass(rb);
}

void WorldImpl::teleportIfMoved(RigidBody& rb) {
    b2Body* b = nativeBody(rb.native_);
    if (!b || !canChange())
        return;
    const SceneObject& obj = rb.object();
    BodySlot& slot = slotOf(rb);
    if (obj.transformVersion() == slot.versionSeen)
        return;
    slot.versionSeen = obj.transformVersion();
    const NativePose pose = nativePose(obj.transform(), b->GetPosition(), b->GetAngle());
    // A new version whose pose comes out equal does not move the body, and a sleeping one stays
    // asleep unless the object's position is not finite.
    if (pose.position != b->GetPosition() || pose.angle != b->GetAngle()) {
        b->SetTransform(pose.position, pose.angle);
        b->SetAwake(true);
    } else if (!limits::finite(obj.transform().position().xy())) {
        b->SetAwake(true); // the next write-back mends the object's pose
    }
    updateNesting(rb);
}

void WorldImpl::enableBody(RigidBody& rb, bool on) {
    b2Body* b = nativeBody(rb.native_);
    if (!b || !canChange())
        return;
    // Before SetEnabled, which puts the shapes into the broad phase at the body's current pose:
    // the other order would enter them where the body was when switched off.
    if (on)
        teleportIfMoved(rb);
    if (b->IsEnabled() != on)
        b->SetEnabled(on);
    // A move still waiting must not run when the body comes back.
    if (!on)
        cancelMove(rb);
}

void WorldImpl::requestMove(RigidBody& rb) {
    if (rb.moveIndex_ >= 0)
        return;
    addIndexed(moves_, rb, &RigidBody::moveIndex_);
}

void WorldImpl::cancelMove(RigidBody& rb) {
    rb.hasMove_ = rb.hasTurn_ = false;
    if (rb.moveIndex_ < 0)
        return;
    removeIndexed(moves_, rb, &RigidBody::moveIndex_);
}

void WorldImpl::destroyBody(RigidBody& rb) {
    cancelMove(rb);
    b2Body* b = nativeBody(rb.native_);
    if (!b)
        return;
    if (!canChange()) {
        assert(!"physics: a body cannot be destroyed inside a world step");
        return;
    }
    // Shapes first, so their contacts end through the usual path; then the colliders look
    // for another body above them (or become scenery).
    std::vector<Collider*>& attached = detached_;
    // A copy, since destroyShapes takes each collider out of rb.colliders_. It lives in detached_,
    // which reattachColliders also fills, so neither may run inside the other.
    attached.assign(rb.colliders_.begin(), rb.colliders_.end());
    for (Collider* c : attached)
        destroyShapes(*c);
    // Only now: destroyShapes reached the body through native_, and what DestroyBody calls back
    // must no longer find it there.
    rb.native_ = nullptr;
    world_.DestroyBody(b); // joints on it say goodbye
    if (rb.index_ >= 0) {
        removeSlot(rb);
        bodiesUnsorted_ = true;
    }
    // With this set, findBody skips rb even while it is still alive, so buildCollider finds the
    // next body up or makes scenery. Colliders under a destroyed object are left without shapes.
    leavingBody_ = &rb;
    for (Collider* c : attached)
        if (c->alive() && !destroyedAbove(c->object()) && shouldBeInWorld(*c))
            buildCollider(*c);
    leavingBody_ = nullptr;
}
} // namespace engine::physics_detail
