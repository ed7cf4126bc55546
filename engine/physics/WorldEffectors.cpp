/*
 * Pushes bodies with point effectors, once a step and before Box2D integrates. For each effector
 * with a non-zero magnitude, applyEffectors queries the world around the child shapes of its
 * object's live trigger colliders, and the query callback narrows the hits to overlapping dynamic
 * bodies. The effector's stamp, written into a body when it is pushed, keeps that body from being
 * pushed twice by the same effector.
 */
#include "engine/core/SceneObject.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine::physics_detail {

void WorldImpl::addEffector(PointEffector& e) {
    // A second add would overwrite index_ and strand the first entry in the list.
    if (e.index_ >= 0)
        return;
    addIndexed(effectors_, e, &PointEffector::index_);
}

void WorldImpl::removeEffector(PointEffector& e) {
    if (e.index_ < 0)
        return;
    removeIndexed(effectors_, e, &PointEffector::index_);
}

namespace {
struct EffectorQuery : b2QueryCallback {
    WorldImpl* impl;
    const b2Fixture* source;
    int32 child;
    std::uint32_t stamp;
    b2Vec2 origin;
    const PointEffector* effector;

    bool ReportFixture(b2Fixture* f) override {
        b2Body* b = f->GetBody();
        // Returning true only passes over this fixture; false would end the whole query.
        if (b->GetType() != b2_dynamicBody || b == source->GetBody())
            return true;
        RigidBody* rb = WorldImpl::bodyOf(b);
        const Collider* a = WorldImpl::colliderOf(source);
        const Collider* o = WorldImpl::colliderOf(f);
        if (!rb || !a || !o || WorldImpl::stampOf(*rb) == stamp || !impl->shouldCollide(*a, *o))
            return true;
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            // The query matched bounding boxes only, so the shapes themselves are tested here.
            if (!b2TestOverlap(source->GetShape(), child, f->GetShape(), i,
                               source->GetBody()->GetTransform(), b->GetTransform()))
                continue;
            // Stamped only after a real overlap, so a miss on one fixture leaves the body's others
            // to be tried.
            WorldImpl::stampOf(*rb) = stamp;
            b2Vec2 d = b->GetWorldCenter() - origin;
            float dist = d.Normalize() *
                         limits::nonNegative(effector->distanceScale, limits::kMaxCoordinate, 1);
            float mag =
                limits::clamp(effector->forceMagnitude, -limits::kMaxForce, limits::kMaxForce, 0);
            // At a scaled distance of 2, a magnitude of 10 becomes 5 under InverseLinear and 2.5
            // under InverseSquared; eps keeps the divisor above zero at the centre.
            const float eps = 0.001f;
            if (effector->forceMode == EffectorForceMode::InverseLinear)
                mag /= std::max(dist, eps);
            else if (effector->forceMode == EffectorForceMode::InverseSquared)
                mag /= std::max(dist * dist, eps);
            mag = std::clamp(mag, -limits::kMaxForce, limits::kMaxForce);
            b->ApplyForceToCenter(mag * d, true);
            break;
        }
        return true;
    }
};
} // namespace

void WorldImpl::applyEffectors() {
    for (PointEffector* e : effectors_) {
        if (e->forceMagnitude == 0)
            continue;
        EffectorQuery q;
        q.impl = this;
        // One stamp serves all the triggers of this effector, while the next effector can push the
        // same bodies again.
        q.stamp = ++effectorStamp_;
        q.origin = toB2(e->object().transform().position().xy());
        q.effector = e;
        for (auto& comp : e->object().components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->alive() || !c->isTrigger_)
                continue;
            for (void* p : c->fixtures_) {
                auto* f = static_cast<b2Fixture*>(p);
                q.source = f;
                for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                    q.child = i;
                    world_.QueryAABB(&q, f->GetAABB(i));
                }
            }
        }
    }
}

} // namespace engine::physics_detail
