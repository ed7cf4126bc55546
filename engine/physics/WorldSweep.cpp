#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {
// Earliest time of impact, within one step, of a fast body's shapes against whatever its
// swept bounds overlap; the other bodies count as still.
struct SweepQuery : b2QueryCallback {
    const WorldImpl* impl;
    const b2Body* body;
    const b2Fixture* fixture;
    b2Sweep sweep;
    float earliest = 1;

    bool ReportFixture(b2Fixture* f) override {
        const b2Body* other = f->GetBody();
        if (other == body || f->IsSensor())
            return true;
        const Collider* a = WorldImpl::colliderOf(fixture);
        const Collider* o = WorldImpl::colliderOf(f);
        if (!a || !o || !impl->shouldCollide(*a, *o))
            return true;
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
            in.tMax = earliest;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            // At t = 0 they touch already: the ordinary contact takes it from here.
            if (out.state == b2TOIOutput::e_touching && out.t > 0.001f && out.t < earliest)
                earliest = out.t;
        }
        return true;
    }
};
} // namespace

void WorldImpl::sweepFastBodies(float dt) {
    const b2Vec2 g = world_.GetGravity();
    for (RigidBody* rb : bodies_) {
        b2Body* b = nativeBody(rb->native_);
        if (!b->IsAwake() || !b->IsEnabled() || b->GetType() != b2_dynamicBody)
            continue;
        const bool moved = rb->moveIndex_ >= 0;
        const b2Vec2 v0 = b->GetLinearVelocity();
        const b2Vec2 v = moved ? v0 : v0 + dt * b->GetGravityScale() * g;
        const b2Vec2 d = dt * v;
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
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor())
                continue;
            q.fixture = f;
            b2AABB box = f->GetAABB(0);
            b2AABB moved;
            moved.lowerBound = box.lowerBound + d;
            moved.upperBound = box.upperBound + d;
            box.Combine(moved);
            world_.QueryAABB(&q, box);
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
            rb->swept_ = true;
            swept_.push_back(rb);
        }
    }
}

} // namespace engine::physics_detail
