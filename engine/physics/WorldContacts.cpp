// Contacts and events: Box2D's callbacks record begins, ends and trigger enters per collider
// pair; after the step they are delivered to the components of both sides.
#include "engine/core/SceneObject.h"
#include "engine/physics/WorldImpl.h"

namespace engine::physics_detail {

// Turns Box2D's shape contacts into events between colliders and hands them to the components of
// both sides. BeginContact and EndContact count the touching shapes of a collider pair in pairs_,
// queue a begin when the count leaves zero and, triggers aside, an end when it returns. Ends
// caused by a resumable rebuild wait in deferredEnds_ until the pair touches again or
// flushDeferredEnds queues them. deliver then empties the queue through deliverSide, once for each
// side. ShouldCollide lets a pair through when either fixture has no collider; other pairs go by
// their filter data.
bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!colliderOf(a) || !colliderOf(b))
        return true;
    return shouldCollide(a->GetFilterData(), b->GetFilterData());
}

void WorldImpl::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* ca = colliderOf(fa);
    Collider* cb = colliderOf(fb);
    if (!ca || !cb)
        return;
    const std::uint64_t key = pairKey(*ca, *cb);
    PairTable::Entry& entry = pairs_.insert(key);
    // A collider with two shapes landing on a floor takes the count to 1 and then 2; only the
    // first makes an event.
    if (entry.count++ > 0)
        return; // the pair already touches through another shape
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    if (entry.pendingEnd && entry.trigger == trigger) {
        // A rebuilt collider touches again what it touched before: nothing ended.
        entry.pendingEnd = false;
        // The deferred end is marked, not removed; flushDeferredEnds skips it and clears the list.
        for (DeferredEnd& d : deferredEnds_)
            if (d.key == key)
                d.resolved = true;
        return;
    }
    entry.pendingEnd = false;
    entry.trigger = trigger;
    Event& e = events_.emplace_back();
    e.kind = trigger ? EventKind::TriggerEnter : EventKind::ContactBegin;
    e.colliderA = ca;
    e.colliderB = cb;
    e.idA = ca->id_;
    e.idB = cb->id_;
    e.objectA = &ca->object();
    e.objectB = &cb->object();
    if (trigger)
        return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const int n = contact->GetManifold()->pointCount;
    b2Vec2 at(0, 0);
    for (int i = 0; i < n; ++i) {
        e.points[static_cast<std::size_t>(i)] = fromB2(wm.points[i]);
        at += wm.points[i];
    }
    e.pointCount = n;
    e.normal = fromB2(wm.normal);
    // The middle of the contact points, (2, 0) for (1, 0) and (3, 0); without points, the middle
    // between the two centres of mass.
    at = n > 0 ? (1.0f / static_cast<float>(n)) * at
               : 0.5f * (fa->GetBody()->GetWorldCenter() + fb->GetBody()->GetWorldCenter());
    // Collide runs before the solver inside Step, so these are the approach velocities.
    e.relativeAB = fromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                          fb->GetBody()->GetLinearVelocityFromWorldPoint(at));
}

void WorldImpl::EndContact(b2Contact* contact) {
    Collider* ca = colliderOf(contact->GetFixtureA());
    Collider* cb = colliderOf(contact->GetFixtureB());
    if (!ca || !cb)
        return;
    const std::uint64_t key = pairKey(*ca, *cb);
    PairTable::Entry* entry = pairs_.find(key);
    if (!entry || entry->count <= 0)
        return;
    if (--entry->count > 0)
        return;
    const bool trigger = entry->trigger;
    Event ev;
    ev.kind = EventKind::ContactEnd;
    ev.colliderA = ca;
    ev.colliderB = cb;
    ev.idA = ca->id_;
    ev.idB = cb->id_;
    ev.objectA = &ca->object();
    ev.objectB = &cb->object();
    if (rebuilding_ && (rebuilding_ == ca || rebuilding_ == cb)) {
        // The entry stays, at count 0, so BeginContact can recognise the pair when the rebuilt
        // shapes touch.
        entry->pendingEnd = true;
        DeferredEnd& d = deferredEnds_.emplace_back();
        d.key = key;
        // Triggers have no end event, but deferring still spares them a second enter when the
        // rebuilt shape touches again.
        d.emit = !trigger;
        d.resolved = false;
        d.event = std::move(ev);
        return;
    }
    pairs_.erase(key);
    if (!trigger)
        events_.push_back(std::move(ev));
}

void WorldImpl::flushDeferredEnds(std::size_t insertAt) {
    std::size_t inserted = 0;
    for (DeferredEnd& d : deferredEnds_) {
        if (d.resolved)
            continue;
        PairTable::Entry* e = pairs_.find(d.key);
        if (e && e->count > 0) {
            e->pendingEnd = false;
            continue;
        }
        if (e)
            pairs_.erase(d.key);
        if (d.emit) {
            // inserted keeps the ends in their own order: with insertAt 2, two of them land at 2
            // and 3, ahead of the events from there on.
            events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(insertAt + inserted),
                           std::move(d.event));
            ++inserted;
        }
    }
    deferredEnds_.clear();
}

void WorldImpl::deliverSide(const Event& e, bool sideA) {
    SceneObject* self = (sideA ? e.objectA : e.objectB).get();
    if (!self || !self->activeInHierarchy())
        return;
    Collider* selfCollider = (sideA ? e.colliderA : e.colliderB).get();
    Collider* otherCollider = (sideA ? e.colliderB : e.colliderA).get();
    SceneObject* other = (sideA ? e.objectB : e.objectA).get();
    // An end is still delivered when the other side is gone, with a null collider and object, so
    // onContactEnd handlers must expect null.
    if (!otherCollider || !other) {
        if (e.kind != EventKind::ContactEnd)
            return; // a begin needs both sides
        otherCollider = nullptr;
        other = nullptr;
    }
    if (e.kind != EventKind::ContactEnd && !selfCollider)
        return;
    // An end reaches only a side that saw the begin (one destroyed or switched off before
    // delivery never did).
    const std::uint64_t key =
        e.idA < e.idB ? (std::uint64_t(e.idA) << 32) | e.idB : (std::uint64_t(e.idB) << 32) | e.idA;
    // Bit 1 belongs to the smaller id and bit 2 to the larger, whichever was side A: with idA 7
    // and idB 3, side A has bit 2. A later contact may name the pair the other way round.
    const std::int32_t bit = (sideA ? e.idA < e.idB : e.idB < e.idA) ? 1 : 2;
    if (e.kind == EventKind::ContactBegin) {
        delivered_.insert(key).count |= bit;
    } else if (e.kind == EventKind::ContactEnd) {
        PairTable::Entry* seen = delivered_.find(key);
        if (!seen || !(seen->count & bit))
            return;
        seen->count &= ~bit;
        if (!seen->count)
            delivered_.erase(key);
    }
    Contact c;
    c.collider = otherCollider;
    c.otherObject = other;
    c.thisCollider = selfCollider;
    if (e.kind == EventKind::ContactBegin) {
        c.points = e.points;
        c.pointCount = e.pointCount;
        // Box2D's normal points from A to B, and relativeAB is A's velocity less B's; side B gets
        // both negated, so each receiver sees them from its own side.
        c.normal = sideA ? e.normal : -e.normal;
        c.relativeVelocity = sideA ? e.relativeAB : -e.relativeAB;
    }
    const auto& comps = self->components();
    const std::size_t n = comps.size(); // components added by a handler wait for the next
    // By index, since a handler may add components and move the array.
    for (std::size_t i = 0; i < n; ++i) {
        // Asked again before each component: the last handler may have destroyed or switched off
        // the object.
        if (!self->alive() || !self->activeInHierarchy())
            return;
        Component* comp = comps[i].get();
        if (!comp->alive() || !comp->created())
            continue;
        switch (e.kind) {
        case EventKind::ContactBegin:
            comp->onContactBegin(c);
            break;
        case EventKind::ContactEnd:
            comp->onContactEnd(c);
            break;
        case EventKind::TriggerEnter:
            comp->onTriggerEnter(*otherCollider);
            break;
        }
    }
}

void WorldImpl::deliver() {
    // A handler that leads back here returns at once; the loop already running picks up its
    // events.
    if (delivering_)
        return;
    delivering_ = true;
    // Handlers may end contacts (destroying, deactivating): those events follow in the
    // same delivery, after the ones already waiting.
    for (int round = 0; round < 16 && !events_.empty(); ++round) {
        // Handlers append to events_ while the swapped buffer is being read, so the loop below
        // does not run over a growing list. Whatever remains after 16 rounds stays queued for the
        // next call.
        deliveryBuffer_.swap(events_);
        for (const Event& e : deliveryBuffer_) {
            deliverSide(e, true);
            deliverSide(e, false);
            // A side that was gone or inactive did not clear its bit, so the pair's record is
            // dropped here; left behind, it would let a later end through to a side that had no
            // begin.
            if (e.kind == EventKind::ContactEnd)
                delivered_.erase(e.idA < e.idB ? (std::uint64_t(e.idA) << 32) | e.idB
                                               : (std::uint64_t(e.idB) << 32) | e.idA);
        }
        deliveryBuffer_.clear();
    }
    delivering_ = false;
}

} // namespace engine::physics_detail
