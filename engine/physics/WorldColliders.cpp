// Colliders in the world: their shapes on their body (or a scenery body of their own),
// rebuilds when geometry, scale or parent change, and the collision filter.
#include "engine/core/SceneObject.h"
#include "engine/physics/ShapeBuilder.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>
#include <cassert>

namespace engine::physics_detail {

// Turns colliders into Box2D fixtures, on the body findBody gives or on a static body of their
// own, and keeps them matching the scene. buildCollider makes the shapes and records the body,
// group, layer and pose they were made for; syncCollider compares the scene with that record and
// picks a repair: a rebuild, a refilter or a move of the static body. destroyShapes undoes a build
// but leaves the collider's slot, which unregisterCollider gives up. shouldBeInWorld is the gate a
// build has to pass.
bool WorldImpl::shouldBeInWorld(const Collider& c) const {
    return c.world_ && c.alive() && c.created() && c.isActiveAndEnabled();
}
void WorldImpl::buildCollider(Collider& c, bool resumable) {
    if (!c.world_ || !canChange())
        return;
    // Old shapes go before the gate below, so a collider that no longer qualifies ends up with
    // none.
    if (c.built_)
        destroyShapes(c, resumable);
    if (!shouldBeInWorld(c))
        return;
    SceneObject& obj = c.object();
    RigidBody* rb = findBody(obj);
    b2Body* body = nullptr;
    RelativePose pose;
    if (rb) {
        body = ensureBody(*rb);
        if (!body)
            return;
        pose = poseIn(obj, &rb->object());
    } else {
        const NativePose at = nativePose(obj.transform());
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = at.position;
        def.angle = at.angle;
        body = world_.CreateBody(&def);
        c.staticBody_ = body;
        pose = poseIn(obj, nullptr);
    }
    c.group_ = groupOf(obj);
    c.layer_ = obj.layer();
    // The id is given once and survives rebuilds, so the keys deliverSide makes from it still
    // match afterwards.
    if (c.id_ == 0)
        c.id_ = nextColliderId_++;
    updateShapes(*c.shapes_, c, pose.position, pose.degrees, pose.scale, *shapeScratch_);
    createFixtures(*body, c, *c.shapes_, filterOf(c), c.fixtures_);
    c.builtPosition_ = pose.position;
    c.builtRotation_ = pose.degrees;
    c.builtScale_ = pose.scale;
    c.built_ = true;
    if ((!rb || rb->bodyType_ == BodyType::Static) && holdsBodies(c.layer_))
        boundsDirty_ = true;
    if (c.index_ < 0) {
        c.index_ = static_cast<int>(colliders_.size());
        colliders_.push_back({&c, &obj});
    }
    slotOf(c).versionSeen = obj.transformVersion();
    if (rb) {
        c.body_ = rb;
        // Listed twice, its mass would count twice in applyMass.
        if (std::find(rb->colliders_.begin(), rb->colliders_.end(), &c) == rb->colliders_.end())
            rb->colliders_.push_back(&c);
        applyMass(*rb);
        body->SetAwake(true);
    }
}

void WorldImpl::destroyShapes(Collider& c, bool resumable) {
    if (!canChange()) {
        assert(!"physics: shapes cannot change inside a world step");
        return;
    }
    b2Body* body = c.body_ ? nativeBody(c.body_->native_) : static_cast<b2Body*>(c.staticBody_);
    // Set only around DestroyFixture, which calls EndContact at once: there an end on this
    // collider is deferred, so a rebuild that touches the same thing again reports nothing.
    rebuilding_ = resumable ? &c : nullptr;
    if (body)
        for (void* f : c.fixtures_)
            body->DestroyFixture(static_cast<b2Fixture*>(f)); // ends its contacts
    rebuilding_ = nullptr;
    c.fixtures_.clear();
    if (c.staticBody_) {
        world_.DestroyBody(static_cast<b2Body*>(c.staticBody_));
        c.staticBody_ = nullptr;
        // Judged by the recorded layer, which may differ from the object's present one.
        boundsDirty_ = boundsDirty_ || holdsBodies(c.layer_);
    }
    if (RigidBody* rb = c.body_) {
        std::erase(rb->colliders_, &c);
        c.body_ = nullptr;
        applyMass(*rb);
    }
    c.built_ = false;
}

void WorldImpl::rebuildCollider(Collider& c, bool resumable) {
    if (shouldBeInWorld(c))
        buildCollider(c, resumable);
    else if (c.built_)
        destroyShapes(c);
}

void WorldImpl::unregisterCollider(Collider& c) {
    if (c.built_)
        destroyShapes(c);
    if (c.index_ >= 0) {
        const auto i = static_cast<std::size_t>(c.index_);
        colliders_[i] = colliders_.back();
        colliders_[i].collider->index_ = c.index_;
        colliders_.pop_back();
        c.index_ = -1;
    }
}

// Takes the layer from the object afresh but not the group: a caller that changes the group sets
// group_ first.
void WorldImpl::refilter(Collider& c) {
    c.layer_ = c.object().layer();
    const b2Filter filter = filterOf(c);
    for (void* f : c.fixtures_)
        static_cast<b2Fixture*>(f)->SetFilterData(filter); // and refilters its contacts
    findNewContacts();
}

void WorldImpl::refilterAll() {
    boundsDirty_ = true; // a layer that met nothing may meet something now, or the reverse
    // The shapes keep their filter data; what may have changed is the rule ShouldCollide applies
    // to it, so the contacts only need to be flagged for a new test.
    for (ColliderSlot& slot : colliders_)
        for (void* f : slot.collider->fixtures_)
            static_cast<b2Fixture*>(f)->Refilter();
    findNewContacts();
}

void WorldImpl::findNewContacts() {
    // Box2D pairs touched proxies only at the end of a step; pair them now, so that a
    // layer change shows in the very next step.
    if (canChange())
        const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
}

void WorldImpl::syncCollider(Collider& c) {
    const SceneObject& obj = c.object();
    if (c.index_ >= 0)
        slotOf(c).versionSeen = obj.transformVersion();
    if (!shouldBeInWorld(c))
        return;
    if (!c.built_) {
        buildCollider(c);
        return;
    }
    // Moved under another body (re-parented), or into or out of a group.
    RigidBody* rb = findBody(obj);
    // A change of body is a rebuild whose ends are reported, unlike the pose change below, which
    // passes resumable.
    if (rb != c.body_) {
        buildCollider(c);
        return;
    }
    std::uint32_t g = groupOf(obj);
    if (g != c.group_) {
        c.group_ = g;
        refilter(c);
    }
    RelativePose pose = poseIn(obj, rb ? &rb->object() : nullptr);
    if (!samePose(pose, c.builtPosition_, c.builtRotation_, c.builtScale_)) {
        // Resumable: when a scaled or shifted shape still touches its neighbour afterwards, the
        // contact goes on without an end and a new begin.
        buildCollider(c, true);
        return;
    }
    // Scenery has its place from its static body, so a plain move shifts that body and leaves the
    // shapes alone.
    if (!rb && c.staticBody_) {
        b2Body* sb = static_cast<b2Body*>(c.staticBody_);
        const NativePose at = nativePose(obj.transform(), sb->GetPosition(), sb->GetAngle());
        if (at.position != sb->GetPosition() || at.angle != sb->GetAngle())
            sb->SetTransform(at.position, at.angle);
    }
}

void WorldImpl::reattachColliders(SceneObject& top) {
    std::vector<Collider*>& found = detached_;
    found.clear();
    top.getComponentsInChildren(found, true);
    // A collider without shapes is skipped; it looks for its body when it is built.
    for (Collider* c : found)
        if (c->built_ && findBody(c->object()) != c->body_)
            buildCollider(*c);
}

void WorldImpl::regroup(SceneObject& top) {
    for (ColliderSlot& slot : colliders_) {
        Collider* c = slot.collider;
        const SceneObject& obj = c->object();
        // A collider on top itself counts too; unbuilt ones read their group in buildCollider.
        if (!c->built_ || (&obj != &top && !obj.isDescendantOf(top)))
            continue;
        std::uint32_t g = groupOf(obj);
        if (g != c->group_) {
            c->group_ = g;
            refilter(*c);
        }
    }
}

} // namespace engine::physics_detail
