// Fast bodies: before the step, every awake body that would travel further than half its
// thinnest shape is swept along its path. A solid hit holds the body at the impact for this
// step; triggers passed on the way (a trigger bullet through a wall, a bullet through a
// trigger zone) are remembered and, if Box2D's step never saw the pair touch, entered after it.
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {

// Earliest time of impact, within one step, of a fast body's shapes against whatever its
// swept bounds overlap; the other bodies count as still. Trigger pairs on the way are
// collected with their time of touch.
struct SweepQuery : b2QueryCallback {
    WorldImpl* impl;
    const b2Body* body;
    const b2Fixture* fixture;
    b2Sweep sweep;
    float earliest = 1;
    std::vector<WorldImpl::PassedTrigger>* passed;

    bool ReportFixture(b2Fixture* f) override {
        const b2Body* other = f->GetBody();
        if (other == body)
            return true;
        Collider* a = WorldImpl::colliderOf(fixture);
        Collider* o = WorldImpl::colliderOf(f);
        if (!a || !o || !impl->shouldCollide(*a, *o))
            return true;
        const bool trigger = fixture->IsSensor() || f->IsSensor();
        if (!trigger)
            for (const b2JointEdge* je = body->GetJointList(); je; je = je->next)
                if (je->other == other && !je->joint->GetCollideConnected())
                    return true;
        b2Sweep still;
        still.localCenter = other->GetLocalCenter();
        still.c0 = still.c = other->GetWorldCenter();
        still.a0 = still.a = other->GetAngle();
        still.alpha0 = 0;
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2TOIInput in;
            in.proxyA.Set(fixture->GetShape(), 0);
            in.proxyB.Set(f->GetShape(), i);
            in.sweepA = sweep;
            in.sweepB = still;
            in.tMax = trigger ? 1 : earliest;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            if (out.state != b2TOIOutput::e_touching)
                continue;
            if (trigger) {
                // Touching at the start already: Box2D's own contact reports it.
                if (out.t > 0)
                    impl->notePassedTrigger(*fixture, *f, i, out.t);
                break;
            }
            // At t = 0 they touch already: the ordinary contact takes it from here.
            if (out.t > 0.001f && out.t < earliest)
                earliest = out.t;
        }
        return true;
    }
};

} // namespace

void WorldImpl::notePassedTrigger(const b2Fixture& selfFixture, const b2Fixture& otherFixture,
                                  int otherChild, float t) {
    Collider& self = *colliderOf(&selfFixture);
    Collider& other = *colliderOf(&otherFixture);
    const std::uint64_t key = pairKey(self, other);
    for (PassedTrigger& p : passed_)
        if (p.key == key) {
            p.t = std::min(p.t, t);
            return;
        }
    if (passed_.size() == passed_.capacity())
        return; // full for this step; the rest are caught in the next
    const PairTable::Entry* e = pairs_.find(key);
    passed_.push_back(
        {key, &self, &other, &selfFixture, &otherFixture, otherChild, t, e && e->count > 0});
}

void WorldImpl::sweepFastBodies(float dt) {
    const b2Vec2 g = world_.GetGravity();
    const std::size_t n = bodies_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) {
            const b2Body* ahead = bodies_[i + kPrefetchAhead].body;
            prefetchBody(ahead);
            prefetch(reinterpret_cast<const char*>(ahead) + 168); // its gravity scale
        }
        b2Body* b = bodies_[i].body;
        if (!b->IsAwake() || !b->IsEnabled() || b->GetType() != b2_dynamicBody)
            continue;
        const b2Vec2 v0 = b->GetLinearVelocity();
        const b2Vec2 vFalling = v0 + dt * b->GetGravityScale() * g;
        // Slow whether or not it is moved or fast: the component need not be read.
        const float least = bodies_[i].minReach;
        const b2Vec2 d0 = dt * v0, dFalling = dt * vFalling;
        if (d0.LengthSquared() < least * least && dFalling.LengthSquared() < least * least)
            continue;
        RigidBody* rb = bodies_[i].rb;
        const bool moved = rb->moveIndex_ >= 0;
        const b2Vec2 v = moved ? v0 : vFalling;
        const b2Vec2 d = moved ? d0 : dFalling;
        // A step shorter than half the body's thinnest shape cannot pass through anything
        // (fast bodies check from a tenth of a unit, for thin things they may meet).
        float reach = rb->fastBody_ ? 0.1f : std::max(rb->thinnest_, 0.05f);
        if (d.LengthSquared() < reach * reach)
            continue;
        SweepQuery q;
        q.impl = this;
        q.body = b;
        q.sweep.localCenter = b->GetLocalCenter();
        q.sweep.c0 = b->GetWorldCenter();
        q.sweep.c = q.sweep.c0 + d;
        q.sweep.a0 = q.sweep.a = b->GetAngle();
        q.sweep.alpha0 = 0;
        const std::size_t firstPassed = passed_.size();
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            q.fixture = f;
            b2AABB box = f->GetAABB(0);
            b2AABB moved;
            moved.lowerBound = box.lowerBound + d;
            moved.upperBound = box.upperBound + d;
            box.Combine(moved);
            world_.QueryAABB(&q, box);
        }
        // Triggers beyond a solid impact, or beyond the distance Box2D moves a body in one
        // step whatever its speed, are not reached this step.
        const float reached = std::min(q.earliest, b2_maxTranslation / d.Length());
        for (std::size_t i = firstPassed; i < passed_.size();)
            if (passed_[i].t >= reached) {
                passed_[i] = passed_.back();
                passed_.pop_back();
            } else {
                ++i;
            }
        if (q.earliest >= 1)
            continue;
        // Advance only to the impact this step (gravity and damping compensated). A moved
        // body gets its own velocity back with the move; others keep their approach
        // speed, to meet the obstacle in the next step.
        b2Vec2 held = (q.earliest / dt) * d;
        held *= 1.0f + dt * b->GetLinearDamping();
        held -= dt * b->GetGravityScale() * g;
        b->SetLinearVelocity(held);
        if (!moved) {
            rb->sweptVelocity_ = fromB2(v);
            // Where the step takes it, no further than Box2D moves a body in one step.
            b2Vec2 to = q.earliest * d;
            if (to.Length() > b2_maxTranslation)
                to *= b2_maxTranslation / to.Length();
            rb->sweptFrom_ = fromB2(q.sweep.c0);
            rb->sweptTo_ = fromB2(q.sweep.c0 + to);
            rb->swept_ = true;
            swept_.push_back(rb);
        }
    }
}

void WorldImpl::endSweeps() {
    for (RigidBody* rb : swept_) {
        rb->swept_ = false;
        b2Body* b = nativeBody(rb->native_);
        if (!b)
            continue;
        // Held short of what it would hit, it meets it next step at its own speed, if it got
        // there (most of the way). One that its joints stopped short keeps the speed the solver
        // left it: given back its approach speed it would be held again, a little faster every
        // step.
        const Vec2 held = rb->sweptTo_ - rb->sweptFrom_;
        const Vec2 travelled = fromB2(b->GetWorldCenter()) - rb->sweptFrom_;
        if (dot(travelled, held) >= 0.85f * held.sqrMagnitude())
            b->SetLinearVelocity(toB2(rb->sweptVelocity_));
    }
    swept_.clear();
}

void WorldImpl::enterPassedTriggers() {
    for (const PassedTrigger& p : passed_) {
        if (p.wasTouching)
            continue;
        const PairTable::Entry* e = pairs_.find(p.key);
        if (e && e->count > 0)
            continue; // Box2D saw them touch after all and reported it
        // Still overlapping: Box2D reports it when it pairs them in the next step.
        if (b2TestOverlap(p.selfFixture->GetShape(), 0, p.otherFixture->GetShape(), p.otherChild,
                          p.selfFixture->GetBody()->GetTransform(),
                          p.otherFixture->GetBody()->GetTransform()))
            continue;
        Event& ev = events_.emplace_back();
        ev.kind = EventKind::TriggerEnter;
        ev.colliderA = p.self;
        ev.colliderB = p.other;
        ev.idA = idOf(*p.self);
        ev.idB = idOf(*p.other);
        ev.objectA = &p.self->object();
        ev.objectB = &p.other->object();
    }
    passed_.clear();
}

} // namespace engine::physics_detail
