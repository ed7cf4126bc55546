// One world step: teleports and rebuilds picked up, effectors, moves, the sweep, Box2D's
// step, and the poses written back to the objects.
#include "engine/core/SceneObject.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

void WorldImpl::syncTransforms() {
    // Only versions are compared: the objects' are all that is read outside the lists.
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n)
            prefetchVersion(bodies_[i + kPrefetchAhead].object);
        const BodySlot& slot = bodies_[i];
        if (slot.versionSeen != slot.object->transformVersion())
            teleportIfMoved(*slot.rb);
    }
    const std::size_t colliders = colliders_.size();
    for (std::size_t i = 0; i < colliders; ++i) {
        if (i + kPrefetchAhead < colliders)
            prefetchVersion(colliders_[i + kPrefetchAhead].object);
        const ColliderSlot& slot = colliders_[i];
        if (slot.versionSeen != slot.object->transformVersion())
            syncCollider(*slot.collider);
    }
}

namespace {
// The map from a parent's local space to the world (a chain of scales, rotations and
// translations is one affine map), inverted, so that siblings share one computation.
struct ParentFrame {
    const SceneObject* parent = nullptr;
    float i00 = 1, i01 = 0, i10 = 0, i11 = 1; // inverse of the linear part
    Vec2 origin{};                            // the parent's origin in the world
    float rotation = 0;                       // the parent's world rotation, degrees
    bool usable = false;

    void compute(const SceneObject& p) {
        parent = &p;
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
        Vec2 t{};
        rotation = 0;
        for (const SceneObject* o = &p; o; o = o->parent()) {
            const Transform& tr = o->transform();
            float r = tr.localRotation() * kDegToRad;
            float c = std::cos(r), sn = std::sin(r);
            Vec3 sc = tr.localScale();
            Vec3 lp = tr.localPosition();
            // L = R * S; M = L * M; t = L * t + lp
            float l00 = c * sc.x, l01 = -sn * sc.y, l10 = sn * sc.x, l11 = c * sc.y;
            float n00 = l00 * m00 + l01 * m10, n01 = l00 * m01 + l01 * m11;
            float n10 = l10 * m00 + l11 * m10, n11 = l10 * m01 + l11 * m11;
            m00 = n00, m01 = n01, m10 = n10, m11 = n11;
            t = {l00 * t.x + l01 * t.y + lp.x, l10 * t.x + l11 * t.y + lp.y};
            rotation += tr.localRotation();
        }
        float det = m00 * m11 - m01 * m10;
        usable = std::fabs(det) > 1e-12f;
        if (!usable)
            return;
        float inv = 1.0f / det;
        i00 = m11 * inv, i01 = -m01 * inv, i10 = -m10 * inv, i11 = m00 * inv;
        origin = t;
    }
    Vec2 toLocal(Vec2 w) const {
        Vec2 d = w - origin;
        return {i00 * d.x + i01 * d.y, i10 * d.x + i11 * d.y};
    }
};
} // namespace

void WorldImpl::sortBodies() {
    if (!bodiesUnsorted_)
        return;
    // By depth, so that parents are written before their children; then in the order the
    // bodies were made, as their Box2D bodies are, so the passes read both in a stream and
    // the siblings of one fighter, made together, share their parent's frame. Never by
    // address: the order of teleports, mends and removals reaches Box2D, and an order taken
    // from where the heap put the objects made a level play out differently from one copy of
    // the same program to another (the length of its path moved the heap).
    std::sort(bodies_.begin(), bodies_.end(), [](const BodySlot& a, const BodySlot& b) {
        if (a.rb->depth_ != b.rb->depth_)
            return a.rb->depth_ < b.rb->depth_;
        return a.rb->attachOrder() < b.rb->attachOrder();
    });
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        bodies_[i].rb->index_ = static_cast<int>(i);
    bodiesUnsorted_ = false;
}

void WorldImpl::writeBack() {
    // The bounds are checked in the same pass: the bodies are in cache once a step.
    if (boundsDirty_)
        updateBounds();
    outside_.clear();
    // The watchdog has just read every body: its poses are taken in a stream, unless its
    // mending changed the world's list.
    const std::vector<Watchdog::Pose>* poses = watchdog_.posesForWriteBack();
    if (poses && poses->size() != bodies_.size())
        poses = nullptr;
    ParentFrame frame;
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) {
            const BodySlot& ahead = bodies_[i + kPrefetchAhead];
            if (!poses)
                prefetch(ahead.body);
            // Its transform, parent, children and version, which may straddle two lines.
            prefetch(&ahead.object->transform());
            prefetch(&ahead.object->children());
        }
        BodySlot& slot = bodies_[i];
        Vec2 p, center;
        float radians;
        bool awake;
        if (poses) {
            const Watchdog::Pose& pose = (*poses)[i];
            if (!pose.body)
                continue;
            p = pose.position;
            radians = pose.angle;
            center = pose.center;
            awake = pose.awake;
        } else {
            const b2Body* b = slot.body;
            if (!b->IsEnabled() || b->GetType() == b2_staticBody)
                continue;
            p = fromB2(b->GetPosition());
            radians = b->GetAngle();
            center = fromB2(b->GetWorldCenter());
            awake = b->IsAwake();
        }
        if (awake && haveBounds_ && !insideBounds(center))
            noteOutside(*slot.rb);
        if (!awake && !slot.nested)
            continue;
        SceneObject& obj = *slot.object;
        Transform& t = obj.transform();
        const float deg = radians * kRadToDeg;
        const SceneObject* parent = obj.parent();
        if (!parent) {
            t.setLocalPoseQuietly({p.x, p.y, t.localPosition().z}, deg);
            settle(slot);
            continue;
        }
        // A nested body's parent may have been written just before: no caching for it.
        if (frame.parent != parent || slot.nested)
            frame.compute(*parent);
        if (!frame.usable) {
            t.setPosition(Vec3{p, t.position().z});
            t.setRotation(deg);
            markSeen(*slot.rb);
            continue;
        }
        Vec2 local = frame.toLocal(p);
        t.setLocalPoseQuietly({local.x, local.y, t.localPosition().z}, deg - frame.rotation);
        settle(slot);
    }
    dropLeaving();
}

void WorldImpl::settle(BodySlot& slot) {
    // A quiet write left the object's version alone, so the body's and its own colliders'
    // records still hold, unless an ancestor's write or one during the step moved it. The
    // descendants' versions did move: their colliders belong to this body (or to a nested
    // body written after it) and take the new ones.
    const SceneObject& obj = *slot.object;
    if (slot.versionSeen != obj.transformVersion() || !obj.children().empty())
        markSeen(*slot.rb);
}

void WorldImpl::markSeen(RigidBody& rb) {
    // What the step wrote is not a user's move. A write reaches the object's descendants:
    // their colliders belong to this body or to a nested body written after it.
    slotOf(rb).versionSeen = rb.object().transformVersion();
    for (Collider* c : rb.colliders_)
        slotOf(*c).versionSeen = c->object().transformVersion();
}

void WorldImpl::updateBounds() {
    boundsDirty_ = false;
    if (explicitBounds_)
        return;
    b2AABB box;
    box.lowerBound.SetZero();
    box.upperBound.SetZero();
    bool any = false;
    for (const b2Body* b = world_.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_staticBody || !b->IsEnabled())
            continue;
        // Only what holds bodies up counts: a trigger zone far off is no floor, nor a shape
        // on a layer that meets nothing (the screen's buttons, which ride with the camera
        // and would carry the bounds down with a falling fighter).
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (!f->IsSensor() && holdsBodies(f->GetFilterData().categoryBits))
                for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                    const b2AABB& a = f->GetAABB(i);
                    if (any) {
                        box.Combine(a);
                    } else {
                        box = a;
                        any = true;
                    }
                }
    }
    haveBounds_ = any;
    if (any) {
        // Room to be thrown about, and more above, where whatever rises comes down again.
        bounds_.min = fromB2(box.lowerBound) - Vec2{50, 50};
        bounds_.max = fromB2(box.upperBound) + Vec2{50, 100};
    }
}

void WorldImpl::noteOutside(RigidBody& rb) {
    SceneObject& obj = rb.object();
    if (groupOf(obj) != 0) {
        if (outside_.size() < outside_.capacity())
            outside_.emplace_back(rb);
    } else if (leaving_.size() < leaving_.capacity()) {
        leaving_.emplace_back(obj);
    }
}

void WorldImpl::dropLeaving() {
    if (leaving_.empty())
        return;
    for (Handle<SceneObject>& h : leaving_)
        if (SceneObject* obj = h.get(); obj && !obj->destroyed()) {
            if (RigidBody* rb = obj->getComponent<RigidBody>())
                nativeBody(rb->native_)->SetEnabled(false); // out of the simulation at once
            obj->scene().destroy(*obj);
        }
    leaving_.clear();
}

void WorldImpl::startMoves(float dt) {
    const float inv = 1.0f / dt;
    for (RigidBody* rb : moves_) {
        b2Body* b = nativeBody(rb->native_);
        if (!b || !b->IsEnabled())
            continue;
        rb->savedVelocity_ = fromB2(b->GetLinearVelocity());
        rb->savedAngular_ = b->GetAngularVelocity();
        if (b->GetType() == b2_staticBody) {
            // A static body has no velocity: it simply goes there.
            b2Vec2 p = rb->hasMove_ ? toB2(rb->moveTarget_) : b->GetPosition();
            float a = rb->hasTurn_ ? rb->turnTarget_ * kDegToRad : b->GetAngle();
            b->SetTransform(p, a);
            Transform& t = rb->object().transform();
            t.setPosition(Vec3{fromB2(p), t.position().z});
            t.setRotation(a * kRadToDeg);
            markSeen(*rb);
            continue;
        }
        // Box2D adds gravity and then damps the velocity before it moves the body; give it
        // the velocity that comes out of that as the one that reaches the target.
        if (rb->hasMove_) {
            b2Vec2 v = inv * (toB2(rb->moveTarget_) - b->GetPosition());
            if (b->GetType() == b2_dynamicBody) {
                v *= 1.0f + dt * b->GetLinearDamping();
                v -= dt * b->GetGravityScale() * world_.GetGravity();
            }
            b->SetLinearVelocity(toB2(limits::clampLength(fromB2(v), limits::kMaxSpeed)));
        }
        if (rb->hasTurn_ && !b->IsFixedRotation()) {
            float w = (rb->turnTarget_ * kDegToRad - b->GetAngle()) * inv;
            if (b->GetType() == b2_dynamicBody)
                w *= 1.0f + dt * b->GetAngularDamping();
            const float maxW = limits::kMaxAngularSpeed * kDegToRad;
            b->SetAngularVelocity(limits::clamp(w, -maxW, maxW, 0));
        }
        b->SetAwake(true);
    }
}

void WorldImpl::endMoves() {
    for (RigidBody* rb : moves_) {
        b2Body* b = nativeBody(rb->native_);
        if (b && b->IsEnabled() && b->GetType() != b2_staticBody) {
            if (rb->hasMove_)
                b->SetLinearVelocity(toB2(rb->savedVelocity_));
            if (rb->hasTurn_ && !b->IsFixedRotation())
                b->SetAngularVelocity(rb->savedAngular_);
        }
        rb->hasMove_ = rb->hasTurn_ = false;
        rb->moveIndex_ = -1;
    }
    moves_.clear();
    endSweeps();
}

void WorldImpl::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt) || !canChange())
        return;
    syncTransforms();
    applyEffectors();
    startMoves(dt);
    if (continuousMode_ == ContinuousMode::Sweep)
        sweepFastBodies(dt);
    const std::size_t before = events_.size();
    stepping_ = true;
    world_.Step(dt, std::max(settings_.velocityIterations, 1),
                std::max(settings_.positionIterations, 1));
    stepping_ = false;
    enterPassedTriggers();
    endMoves();
    flushDeferredEnds(before);
    sortBodies();
    watchdog_.check(*this); // lost bodies and torn joints are mended before anyone sees them
    writeBack();            // and the bounds check
}

} // namespace engine::physics_detail
