#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Scene.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using namespace physics_detail;

namespace physics_detail {

PhysicsWorld* findWorld(Component& c) {
    return c.engine().subsystem<PhysicsWorld>();
}

// ---- pair table

namespace {
// The world's lists of bodies, moves, colliders and effectors each keep their entry's
// position in the entry itself, so removal is a swap with the last entry.
template <class T> void addIndexed(std::vector<T*>& list, T& item, int T::*index) {
    item.*index = static_cast<int>(list.size());
    list.push_back(&item);
}
template <class T> void removeIndexed(std::vector<T*>& list, T& item, int T::*index) {
    T* last = list.back();
    list[static_cast<std::size_t>(item.*index)] = last;
    last->*index = item.*index;
    list.pop_back();
    item.*index = -1;
}

std::size_t hashKey(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}
} // namespace

PairTable::PairTable() {
    slots_.resize(1024);
}

PairTable::Entry* PairTable::find(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashKey(key) & mask; slots_[i].key; i = (i + 1) & mask)
        if (slots_[i].key == key)
            return &slots_[i];
    return nullptr;
}

PairTable::Entry& PairTable::insert(std::uint64_t key) {
    if ((size_ + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashKey(key) & mask;
    for (; slots_[i].key; i = (i + 1) & mask)
        if (slots_[i].key == key)
            return slots_[i];
    slots_[i] = Entry{};
    slots_[i].key = key;
    ++size_;
    return slots_[i];
}

void PairTable::erase(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashKey(key) & mask;
    while (slots_[i].key && slots_[i].key != key)
        i = (i + 1) & mask;
    if (!slots_[i].key)
        return;
    slots_[i] = Entry{};
    --size_;
    // Backward-shift the run after the hole so every probe still finds its key.
    for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        std::size_t home = hashKey(slots_[j].key) & mask;
        bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays)
            continue;
        slots_[i] = slots_[j];
        slots_[j] = Entry{};
        i = j;
    }
}

void PairTable::clear() {
    std::fill(slots_.begin(), slots_.end(), Entry{});
    size_ = 0;
}

void PairTable::grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Entry{});
    size_ = 0;
    for (const Entry& e : old)
        if (e.key)
            insert(e.key) = e;
}

// ---- world

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner_(owner), world_(b2Vec2(0, -9.81f)) {
    world_.SetContactListener(this);
    world_.SetContactFilter(this);
    world_.SetDestructionListener(this);
    // Box2D's time-of-impact sub-steps move a body without its joints: every hard landing
    // would tear a ragdoll's feet off its legs for a step. Fast bodies get a sweep of
    // their own instead (sweepFastBodies).
    world_.SetContinuousPhysics(false);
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
}

WorldImpl::~WorldImpl() {
    // Components may outlive the world: leave them inert rather than dangling.
    for (RigidBody* rb : bodies_) {
        rb->world_ = nullptr;
        rb->native_ = nullptr;
        rb->colliders_.clear();
        rb->index_ = rb->moveIndex_ = -1;
    }
    for (Collider* c : colliders_) {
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
    world_.SetContactListener(nullptr);
    world_.SetDestructionListener(nullptr);
}

std::uint64_t WorldImpl::pairKey(const Collider& a, const Collider& b) {
    std::uint64_t x = a.id_, y = b.id_;
    return x < y ? (x << 32) | y : (y << 32) | x;
}

bool WorldImpl::shouldCollide(const Collider& a, const Collider& b) const {
    if (a.group_ != 0 && a.group_ == b.group_)
        return false;
    return (settings_.matrix.row(a.layer_) >> b.layer_) & 1u;
}

// ---- bodies

RigidBody* WorldImpl::findBody(const SceneObject& obj) const {
    for (const SceneObject* o = &obj; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->alive() && rb != leavingBody_)
                    return rb;
    return nullptr;
}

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
    rb.nested_ = nested;
}

b2Body* WorldImpl::ensureBody(RigidBody& rb) {
    if (rb.native_)
        return nativeBody(rb.native_);
    if (!canChange() || !rb.alive())
        return nullptr;
    rb.world_ = &owner_;
    const Transform& t = rb.object().transform();
    b2BodyDef def;
    def.type = nativeType(rb.bodyType_);
    def.position = toB2(t.position().xy());
    def.angle = t.rotation() * kDegToRad;
    def.linearDamping = std::max(rb.linearDrag_, 0.0f);
    def.angularDamping = std::max(rb.angularDrag_, 0.0f);
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = rb.fastBody_;
    // A body made early for a collider or joint waits for its own creation to join in.
    def.enabled = rb.created() && rb.isActiveAndEnabled();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    b2Body* body = world_.CreateBody(&def);
    rb.native_ = body;
    rb.versionSeen_ = rb.object().transformVersion();
    addIndexed(bodies_, rb, &RigidBody::index_);
    bodiesUnsorted_ = true;
    rb.depth_ = -1;
    updateNesting(rb);
    applyMass(rb);
    return body;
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
                b2Vec2 ext = box.GetExtents();
                float t = std::min(ext.x, ext.y);
                thinnest = thinnest == 0 ? t : std::min(thinnest, t);
            }
        }
        if (c->density_ <= 0)
            continue;
        for (void* p : c->fixtures_) {
            const b2Fixture* f = static_cast<const b2Fixture*>(p);
            b2MassData md;
            f->GetShape()->ComputeMass(&md, c->density_);
            total += md.mass;
            center += md.mass * md.center;
            io += md.I;
        }
    }
    rb.thinnest_ = thinnest;
    const float m = std::max(rb.mass_, 0.0001f);
    float ic;
    if (total > 0) {
        center = (1.0f / total) * center;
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
    if (b->GetType() != nativeType(rb.bodyType_))
        b->SetType(nativeType(rb.bodyType_));
    b->SetLinearDamping(std::max(rb.linearDrag_, 0.0f));
    b->SetAngularDamping(std::max(rb.angularDrag_, 0.0f));
    b->SetGravityScale(rb.gravityScale_);
    if (b->IsFixedRotation() != rb.freezeRotation_)
        b->SetFixedRotation(rb.freezeRotation_);
    b->SetBullet(rb.fastBody_);
    applyMass(rb);
}

void WorldImpl::teleportIfMoved(RigidBody& rb) {
    b2Body* b = nativeBody(rb.native_);
    const SceneObject& obj = rb.object();
    if (!b || obj.transformVersion() == rb.versionSeen_ || !canChange())
        return;
    rb.versionSeen_ = obj.transformVersion();
    const Transform& t = obj.transform();
    b2Vec2 p = toB2(t.position().xy());
    float a = t.rotation() * kDegToRad;
    if (p != b->GetPosition() || a != b->GetAngle()) {
        b->SetTransform(p, a);
        b->SetAwake(true);
    }
    updateNesting(rb);
}

void WorldImpl::enableBody(RigidBody& rb, bool on) {
    b2Body* b = nativeBody(rb.native_);
    if (!b || !canChange())
        return;
    if (on)
        teleportIfMoved(rb);
    if (b->IsEnabled() != on)
        b->SetEnabled(on);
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
    std::vector<Collider*> attached = rb.colliders_;
    for (Collider* c : attached)
        destroyShapes(*c);
    rb.native_ = nullptr;
    world_.DestroyBody(b); // joints on it say goodbye
    if (rb.index_ >= 0) {
        removeIndexed(bodies_, rb, &RigidBody::index_);
        bodiesUnsorted_ = true;
    }
    leavingBody_ = &rb;
    for (Collider* c : attached)
        if (c->alive() && !destroyedAbove(c->object()) && shouldBeInWorld(*c))
            buildCollider(*c);
    leavingBody_ = nullptr;
}

// ---- colliders

bool WorldImpl::shouldBeInWorld(const Collider& c) const {
    return c.world_ && c.alive() && c.created() && c.isActiveAndEnabled();
}

namespace {

// Removes points closer than Box2D's weld distance, as its polygon code does, and returns
// the convex hull in counter-clockwise order (gift wrapping, as Box2D's own hull).
int convexHull(const Vec2* in, int n, Vec2* out, int capacity) {
    const float weld = 0.5f * b2_linearSlop;
    std::vector<Vec2> ps;
    ps.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(in[i].x) || !std::isfinite(in[i].y))
            return 0;
        bool unique = true;
        for (const Vec2& q : ps)
            if (sqrDistance(in[i], q) < weld * weld) {
                unique = false;
                break;
            }
        if (unique)
            ps.push_back(in[i]);
    }
    const int m = static_cast<int>(ps.size());
    if (m < 3)
        return 0;
    int i0 = 0;
    for (int i = 1; i < m; ++i)
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y))
            i0 = i;
    std::vector<int> hull;
    int ih = i0;
    for (int guard = 0; guard <= m; ++guard) {
        hull.push_back(ih);
        int ie = 0;
        for (int j = 1; j < m; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            Vec2 r = ps[ie] - ps[hull.back()];
            Vec2 v = ps[j] - ps[hull.back()];
            float c = cross(r, v);
            if (c < 0 || (c == 0 && v.sqrMagnitude() > r.sqrMagnitude()))
                ie = j;
        }
        ih = ie;
        if (ie == i0)
            break;
    }
    const int h = static_cast<int>(hull.size());
    if (h < 3 || h > capacity)
        return h < 3 ? 0 : -h;
    // Gift wrapping from the rightmost point leaves the hull counter-clockwise.
    for (int i = 0; i < h; ++i)
        out[i] = ps[static_cast<std::size_t>(hull[static_cast<std::size_t>(i)])];
    return h;
}

float polygonArea(const Vec2* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i)
        a += cross(p[i], p[(i + 1) % n]);
    return 0.5f * a;
}

// Turns a collider's primitives into fixtures on one body, at a pose relative to it.
class FixtureBuilder : public ColliderShapeSink {
public:
    FixtureBuilder(b2Body& body, Collider& c, Vec2 position, float degrees, std::vector<void*>& out)
        : body_(body), collider_(c), position_(position), degrees_(degrees), out_(out) {}

    void circle(Vec2 center, float radius) override {
        radius = std::fabs(radius);
        if (!(radius >= kMinSize) || !finite(center))
            return;
        b2CircleShape s;
        s.m_p = toB2(place(center));
        s.m_radius = radius;
        add(s);
    }

    void polygon(const Vec2* points, int count) override {
        if (count < 3 || count > 4096)
            return;
        std::vector<Vec2> placed(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            placed[static_cast<std::size_t>(i)] = place(points[i]);
        std::vector<Vec2> hull(static_cast<std::size_t>(count));
        int h = convexHull(placed.data(), count, hull.data(), count);
        if (h <= 0)
            return;
        if (std::fabs(polygonArea(hull.data(), h)) < kMinArea)
            return;
        // More corners than Box2D takes: a fan of convex pieces around the first corner.
        constexpr int kMax = b2_maxPolygonVertices;
        for (int start = 1; start + 1 < h; start += kMax - 2) {
            Vec2 piece[kMax];
            int n = 0;
            piece[n++] = hull[0];
            for (int i = start; i < h && n < kMax; ++i)
                piece[n++] = hull[static_cast<std::size_t>(i)];
            addPiece(piece, n);
        }
    }

    void chain(const Vec2* points, int count) override {
        Vec2 prev{};
        bool havePrev = false;
        for (int i = 0; i < count; ++i) {
            Vec2 p = place(points[i]);
            if (!finite(p))
                continue;
            if (havePrev && sqrDistance(p, prev) > kMinSegment * kMinSegment) {
                b2EdgeShape s;
                s.SetTwoSided(toB2(prev), toB2(p));
                add(s);
                prev = p;
            } else if (!havePrev) {
                prev = p;
                havePrev = true;
            }
        }
    }

private:
    static constexpr float kMinSize = 0.0001f;
    static constexpr float kMinArea = 0.00001f;
    static constexpr float kMinSegment = 2 * b2_linearSlop;

    static bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    Vec2 place(Vec2 p) const { return rotate(p, degrees_) + position_; }

    void addPiece(const Vec2* piece, int n) {
        // Box2D's own hull drops near-collinear corners and asserts on a degenerate
        // result; check the piece the way it will see it.
        Vec2 hull[b2_maxPolygonVertices];
        int h = convexHull(piece, n, hull, b2_maxPolygonVertices);
        if (h < 3 || std::fabs(polygonArea(hull, h)) < kMinArea)
            return;
        b2Vec2 vs[b2_maxPolygonVertices];
        for (int i = 0; i < h; ++i)
            vs[i] = toB2(hull[i]);
        b2PolygonShape s;
        s.Set(vs, h);
        add(s);
    }

    void add(const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 0; // mass comes from the body (see applyMass)
        def.friction = std::max(collider_.friction(), 0.0f);
        def.restitution = std::max(collider_.bounciness(), 0.0f);
        def.isSensor = collider_.isTrigger();
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&collider_);
        out_.push_back(body_.CreateFixture(&def));
    }

    b2Body& body_;
    Collider& collider_;
    Vec2 position_;
    float degrees_;
    std::vector<void*>& out_;
};

struct RelativePose {
    Vec2 position;
    float degrees;
    Vec2 scale;
};

RelativePose poseIn(const SceneObject& colliderObj, const SceneObject* bodyObj) {
    const Transform& t = colliderObj.transform();
    Vec3 s = t.lossyScale();
    if (!bodyObj)
        return {{}, 0, {s.x, s.y}};
    const Transform& bt = bodyObj->transform();
    float br = bt.rotation();
    Vec2 d = t.position().xy() - bt.position().xy();
    return {rotate(d, -br), t.rotation() - br, {s.x, s.y}};
}

bool samePose(const RelativePose& p, Vec2 pos, float deg, Vec2 scale) {
    return sqrDistance(p.position, pos) < 1e-8f && std::fabs(p.degrees - deg) < 1e-3f &&
           sqrDistance(p.scale, scale) < 1e-10f;
}

} // namespace

void WorldImpl::buildCollider(Collider& c, bool resumable) {
    if (!c.world_ || !canChange())
        return;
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
        const Transform& t = obj.transform();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(t.position().xy());
        def.angle = t.rotation() * kDegToRad;
        body = world_.CreateBody(&def);
        c.staticBody_ = body;
        pose = poseIn(obj, nullptr);
    }
    c.group_ = groupOf(obj);
    c.layer_ = obj.layer();
    if (c.id_ == 0)
        c.id_ = nextColliderId_++;
    FixtureBuilder builder(*body, c, pose.position, pose.degrees, c.fixtures_);
    c.describeShape(builder, pose.scale);
    c.builtPosition_ = pose.position;
    c.builtRotation_ = pose.degrees;
    c.builtScale_ = pose.scale;
    c.versionSeen_ = obj.transformVersion();
    c.built_ = true;
    if (c.index_ < 0) {
        addIndexed(colliders_, c, &Collider::index_);
    }
    if (rb) {
        c.body_ = rb;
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
    rebuilding_ = resumable ? &c : nullptr;
    if (body)
        for (void* f : c.fixtures_)
            body->DestroyFixture(static_cast<b2Fixture*>(f)); // ends its contacts
    rebuilding_ = nullptr;
    c.fixtures_.clear();
    if (c.staticBody_) {
        world_.DestroyBody(static_cast<b2Body*>(c.staticBody_));
        c.staticBody_ = nullptr;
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
        removeIndexed(colliders_, c, &Collider::index_);
    }
}

void WorldImpl::refilter(Collider& c) {
    c.layer_ = c.object().layer();
    for (void* f : c.fixtures_)
        static_cast<b2Fixture*>(f)->Refilter();
    findNewContacts();
}

void WorldImpl::refilterAll() {
    for (Collider* c : colliders_)
        for (void* f : c->fixtures_)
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
    c.versionSeen_ = obj.transformVersion();
    if (!shouldBeInWorld(c))
        return;
    if (!c.built_) {
        buildCollider(c);
        return;
    }
    // Moved under another body (re-parented), or into or out of a group.
    RigidBody* rb = findBody(obj);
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
        buildCollider(c, true);
        return;
    }
    if (!rb && c.staticBody_) {
        const Transform& t = obj.transform();
        b2Body* sb = static_cast<b2Body*>(c.staticBody_);
        b2Vec2 p = toB2(t.position().xy());
        float a = t.rotation() * kDegToRad;
        if (p != sb->GetPosition() || a != sb->GetAngle())
            sb->SetTransform(p, a);
    }
}

void WorldImpl::reattachColliders(SceneObject& top) {
    std::vector<Collider*> found;
    top.getComponentsInChildren(found, true);
    for (Collider* c : found)
        if (c->built_ && findBody(c->object()) != c->body_)
            buildCollider(*c);
}

void WorldImpl::regroup(SceneObject& top) {
    for (Collider* c : colliders_) {
        const SceneObject& obj = c->object();
        if (!c->built_ || (&obj != &top && !obj.isDescendantOf(top)))
            continue;
        std::uint32_t g = groupOf(obj);
        if (g != c->group_) {
            c->group_ = g;
            refilter(*c);
        }
    }
}

// ---- joints

void WorldImpl::configureJoint(Joint& j, b2Body* own, b2Body* other) {
    const Transform& t = j.object().transform();
    RigidBody* connected = j.connectedBody_.get();
    auto worldOf = [&](Vec2 local, const RigidBody* rb) {
        return rb ? rb->object().transform().transformPoint(Vec3{local}).xy() : local;
    };
    Vec2 ownAnchor = t.position().xy();
    Vec2 otherAnchor = ownAnchor;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
        ownAnchor = t.transformPoint(Vec3{h->anchor_}).xy();
        if (h->autoConfigure_) {
            otherAnchor = ownAnchor;
            h->connectedAnchor_ =
                connected
                    ? connected->object().transform().inverseTransformPoint(Vec3{ownAnchor}).xy()
                    : ownAnchor;
        } else {
            otherAnchor = worldOf(h->connectedAnchor_, connected);
        }
    } else if (auto* d = dynamic_cast<DistanceJoint*>(&j)) {
        ownAnchor = t.transformPoint(Vec3{d->anchor_}).xy();
        otherAnchor = worldOf(d->connectedAnchor_, connected);
        if (d->autoDistance_)
            d->distance_ = (ownAnchor - otherAnchor).magnitude();
        j.referenceLength_ = std::max(d->distance_, 0.0f);
    }
    j.localAnchorOwn_ = fromB2(own->GetLocalPoint(toB2(ownAnchor)));
    j.localAnchorConnected_ = fromB2(other->GetLocalPoint(toB2(otherAnchor)));
    j.referenceAngle_ = own->GetAngle() - other->GetAngle();
    j.configured_ = true;
}

void WorldImpl::createJoint(Joint& j) {
    if (j.native_ || !j.world_ || !canChange() || !j.created() || !j.isActiveAndEnabled())
        return;
    RigidBody* own = j.object().getComponent<RigidBody>();
    if (!own)
        return;
    b2Body* ob = ensureBody(*own);
    b2Body* other = ground_;
    RigidBody* connected = nullptr;
    if (j.connectedBody_.wasSet()) {
        connected = j.connectedBody_.get();
        if (!connected || connected == own)
            return;
        other = ensureBody(*connected);
    }
    if (!ob || !other)
        return;
    teleportIfMoved(*own);
    if (connected)
        teleportIfMoved(*connected);
    if (!j.configured_)
        configureJoint(j, ob, other);

    b2Joint* made = nullptr;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
        b2RevoluteJointDef d;
        d.bodyA = other;
        d.bodyB = ob;
        d.localAnchorA = toB2(j.localAnchorConnected_);
        d.localAnchorB = toB2(j.localAnchorOwn_);
        d.referenceAngle = j.referenceAngle_;
        d.collideConnected = j.enableCollision_;
        d.enableLimit = h->useLimits_;
        d.lowerAngle = std::min(h->lowerAngle_, h->upperAngle_) * kDegToRad;
        d.upperAngle = std::max(h->lowerAngle_, h->upperAngle_) * kDegToRad;
        d.enableMotor = h->useMotor_;
        d.motorSpeed = h->motorSpeed_ * kDegToRad;
        d.maxMotorTorque = std::max(h->maxMotorTorque_, 0.0f);
        made = world_.CreateJoint(&d);
    } else if (auto* dj = dynamic_cast<DistanceJoint*>(&j)) {
        b2DistanceJointDef d;
        d.bodyA = other;
        d.bodyB = ob;
        d.localAnchorA = toB2(j.localAnchorConnected_);
        d.localAnchorB = toB2(j.localAnchorOwn_);
        d.collideConnected = j.enableCollision_;
        d.length = std::max(j.referenceLength_, b2_linearSlop);
        if (dj->maxDistanceOnly_) {
            d.minLength = 0;
            d.maxLength = d.length;
        } else if (dj->frequency_ > 0) {
            d.minLength = 0;
            d.maxLength = 1e6f; // no upper stop: the spring alone
            b2LinearStiffness(d.stiffness, d.damping, dj->frequency_,
                              std::max(dj->dampingRatio_, 0.0f), other, ob);
        } else {
            d.minLength = d.maxLength = d.length;
        }
        made = world_.CreateJoint(&d);
    } else if (auto* fj = dynamic_cast<FixedJoint*>(&j)) {
        b2WeldJointDef d;
        d.bodyA = other;
        d.bodyB = ob;
        d.localAnchorA = toB2(j.localAnchorConnected_);
        d.localAnchorB = toB2(j.localAnchorOwn_);
        d.referenceAngle = j.referenceAngle_;
        d.collideConnected = j.enableCollision_;
        if (fj->frequency_ > 0)
            b2AngularStiffness(d.stiffness, d.damping, fj->frequency_,
                               std::max(fj->dampingRatio_, 0.0f), other, ob);
        made = world_.CreateJoint(&d);
    }
    if (!made)
        return;
    made->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(&j);
    j.native_ = made;
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end())
        joints_.push_back(&j);
}

void WorldImpl::destroyJoint(Joint& j) {
    if (!j.native_)
        return;
    if (!canChange()) {
        assert(!"physics: a joint cannot change inside a world step");
        return;
    }
    world_.DestroyJoint(static_cast<b2Joint*>(j.native_));
    j.native_ = nullptr;
}

void WorldImpl::unregisterJoint(Joint& j) {
    destroyJoint(j);
    std::erase(joints_, &j);
}

void WorldImpl::SayGoodbye(b2Joint* joint) {
    if (auto* j = reinterpret_cast<Joint*>(joint->GetUserData().pointer))
        j->native_ = nullptr;
}

void WorldImpl::SayGoodbye(b2Fixture* fixture) {
    if (Collider* c = colliderOf(fixture))
        std::erase(c->fixtures_, static_cast<void*>(fixture));
}

// ---- effectors

void WorldImpl::addEffector(PointEffector& e) {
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
        if (b->GetType() != b2_dynamicBody || b == source->GetBody())
            return true;
        RigidBody* rb = WorldImpl::bodyOf(b);
        const Collider* a = WorldImpl::colliderOf(source);
        const Collider* o = WorldImpl::colliderOf(f);
        if (!rb || !a || !o || WorldImpl::stampOf(*rb) == stamp || !impl->shouldCollide(*a, *o))
            return true;
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            if (!b2TestOverlap(source->GetShape(), child, f->GetShape(), i,
                               source->GetBody()->GetTransform(), b->GetTransform()))
                continue;
            WorldImpl::stampOf(*rb) = stamp;
            b2Vec2 d = b->GetWorldCenter() - origin;
            float dist = d.Normalize() * std::max(effector->distanceScale, 0.0f);
            float mag = effector->forceMagnitude;
            const float eps = 0.001f;
            if (effector->forceMode == EffectorForceMode::InverseLinear)
                mag /= std::max(dist, eps);
            else if (effector->forceMode == EffectorForceMode::InverseSquared)
                mag /= std::max(dist * dist, eps);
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

// ---- contacts

bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider* ca = colliderOf(a);
    const Collider* cb = colliderOf(b);
    return !ca || !cb || shouldCollide(*ca, *cb);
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
    if (entry.count++ > 0)
        return; // the pair already touches through another shape
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    if (entry.pendingEnd && entry.trigger == trigger) {
        // A rebuilt collider touches again what it touched before: nothing ended.
        entry.pendingEnd = false;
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
        entry->pendingEnd = true;
        DeferredEnd& d = deferredEnds_.emplace_back();
        d.key = key;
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
            events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(insertAt + inserted),
                           std::move(d.event));
            ++inserted;
        }
    }
    deferredEnds_.clear();
}

// ---- step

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

void WorldImpl::syncTransforms() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        RigidBody* rb = bodies_[i];
        if (rb->versionSeen_ != rb->object().transformVersion())
            teleportIfMoved(*rb);
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (c->versionSeen_ != c->object().transformVersion())
            syncCollider(*c);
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

void WorldImpl::writeBack() {
    if (bodiesUnsorted_) {
        // By depth, so that parents are written before their children; siblings next to
        // each other, so they share their parent's frame.
        std::sort(bodies_.begin(), bodies_.end(), [](const RigidBody* a, const RigidBody* b) {
            if (a->depth_ != b->depth_)
                return a->depth_ < b->depth_;
            return std::less<const SceneObject*>()(a->object().parent(), b->object().parent());
        });
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            bodies_[i]->index_ = static_cast<int>(i);
        bodiesUnsorted_ = false;
    }
    ParentFrame frame;
    for (RigidBody* rb : bodies_) {
        const b2Body* b = nativeBody(rb->native_);
        if (!b->IsEnabled() || b->GetType() == b2_staticBody || (!b->IsAwake() && !rb->nested_))
            continue;
        SceneObject& obj = rb->object();
        Transform& t = obj.transform();
        const Vec2 p = fromB2(b->GetPosition());
        const float deg = b->GetAngle() * kRadToDeg;
        const SceneObject* parent = obj.parent();
        if (!parent) {
            t.setLocalPosition({p.x, p.y, t.localPosition().z});
            t.setLocalRotation(deg);
            markSeen(*rb);
            continue;
        }
        // A nested body's parent may have been written just before: no caching for it.
        if (frame.parent != parent || rb->nested_)
            frame.compute(*parent);
        if (!frame.usable) {
            t.setPosition(Vec3{p, t.position().z});
            t.setRotation(deg);
            markSeen(*rb);
            continue;
        }
        Vec2 local = frame.toLocal(p);
        t.setLocalPosition({local.x, local.y, t.localPosition().z});
        t.setLocalRotation(deg - frame.rotation);
        markSeen(*rb);
    }
}

void WorldImpl::markSeen(RigidBody& rb) {
    // What the step wrote is not a user's move. A write reaches the object's descendants:
    // their colliders belong to this body or to a nested body written after it.
    rb.versionSeen_ = rb.object().transformVersion();
    for (Collider* c : rb.colliders_)
        c->versionSeen_ = c->object().transformVersion();
}

void WorldImpl::step(float dt) {
    if (!(dt > 0) || !canChange())
        return;
    syncTransforms();
    applyEffectors();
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
            b->SetLinearVelocity(v);
        }
        if (rb->hasTurn_ && !b->IsFixedRotation()) {
            float w = (rb->turnTarget_ * kDegToRad - b->GetAngle()) * inv;
            if (b->GetType() == b2_dynamicBody)
                w *= 1.0f + dt * b->GetAngularDamping();
            b->SetAngularVelocity(w);
        }
        b->SetAwake(true);
    }
    sweepFastBodies(dt);
    const std::size_t before = events_.size();
    stepping_ = true;
    world_.Step(dt, std::max(settings_.velocityIterations, 1),
                std::max(settings_.positionIterations, 1));
    stepping_ = false;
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
    for (RigidBody* rb : swept_) {
        // Held short of what it would hit; it meets it next step at its own speed.
        if (b2Body* b = nativeBody(rb->native_))
            b->SetLinearVelocity(toB2(rb->sweptVelocity_));
        rb->swept_ = false;
    }
    swept_.clear();
    flushDeferredEnds(before);
    writeBack();
}

void WorldImpl::wakeAll() {
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->GetType() != b2_staticBody)
            b->SetAwake(true);
}

void WorldImpl::deliverSide(const Event& e, bool sideA) {
    SceneObject* self = (sideA ? e.objectA : e.objectB).get();
    if (!self || !self->activeInHierarchy())
        return;
    Collider* selfCollider = (sideA ? e.colliderA : e.colliderB).get();
    Collider* otherCollider = (sideA ? e.colliderB : e.colliderA).get();
    SceneObject* other = (sideA ? e.objectB : e.objectA).get();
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
        c.normal = sideA ? e.normal : -e.normal;
        c.relativeVelocity = sideA ? e.relativeAB : -e.relativeAB;
    }
    const auto& comps = self->components();
    const std::size_t n = comps.size(); // components added by a handler wait for the next
    for (std::size_t i = 0; i < n; ++i) {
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
    if (delivering_)
        return;
    delivering_ = true;
    // Handlers may end contacts (destroying, deactivating): those events follow in the
    // same delivery, after the ones already waiting.
    for (int round = 0; round < 16 && !events_.empty(); ++round) {
        deliveryBuffer_.swap(events_);
        for (const Event& e : deliveryBuffer_) {
            deliverSide(e, true);
            deliverSide(e, false);
            if (e.kind == EventKind::ContactEnd)
                delivered_.erase(e.idA < e.idB ? (std::uint64_t(e.idA) << 32) | e.idB
                                               : (std::uint64_t(e.idB) << 32) | e.idA);
        }
        deliveryBuffer_.clear();
    }
    delivering_ = false;
}

} // namespace physics_detail

// ---- public face

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {
    applySettings(PhysicsSettings{});
}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<WorldImpl>(*this)) {
    applySettings(settings);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::applySettings(const PhysicsSettings& s) {
    bool matrixChanged = !(s.matrix == impl_->settings_.matrix);
    impl_->settings_ = s;
    impl_->world_.SetGravity(toB2(s.gravity));
    if (matrixChanged)
        impl_->refilterAll();
}

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings_;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return impl_->settings_.matrix.collides(a, b);
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (impl_->settings_.matrix.collides(a, b) == collide)
        return;
    impl_->settings_.matrix.set(a, b, collide);
    impl_->refilterAll();
}

void PhysicsWorld::setCollisionMatrix(const CollisionMatrix& m) {
    if (m == impl_->settings_.matrix)
        return;
    impl_->settings_.matrix = m;
    impl_->refilterAll();
}

const std::string& PhysicsWorld::layerName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount)
        return none;
    return impl_->settings_.layerNames[static_cast<std::size_t>(layer)];
}

int PhysicsWorld::layerIndex(std::string_view name) const {
    return impl_->settings_.layerIndex(name);
}

Vec2 PhysicsWorld::gravity() const {
    return fromB2(impl_->world_.GetGravity());
}

void PhysicsWorld::setGravity(Vec2 g) {
    impl_->settings_.gravity = g;
    impl_->world_.SetGravity(toB2(g));
    impl_->wakeAll(); // resting bodies would not notice a new gravity while asleep
}

int PhysicsWorld::velocityIterations() const {
    return impl_->settings_.velocityIterations;
}

int PhysicsWorld::positionIterations() const {
    return impl_->settings_.positionIterations;
}

void PhysicsWorld::setIterations(int velocity, int position) {
    impl_->settings_.velocityIterations = std::clamp(velocity, 1, 100);
    impl_->settings_.positionIterations = std::clamp(position, 1, 100);
}

namespace {
struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    std::uint32_t mask = 0;
    Collider* best = nullptr;
    float bestZ = 0;
    std::uint32_t bestId = 0;

    bool ReportFixture(b2Fixture* f) override {
        Collider* c = WorldImpl::colliderOf(f);
        if (!c || !((mask >> c->object().layer()) & 1u) || !f->TestPoint(point))
            return true;
        float z = c->object().transform().position().z;
        std::uint32_t id = WorldImpl::idOf(*c);
        // Ties go to the collider made first, whatever order the tree reports them in.
        if (!best || z < bestZ || (z == bestZ && id < bestId)) {
            best = c;
            bestZ = z;
            bestId = id;
        }
        return true;
    }
};
} // namespace

Collider* PhysicsWorld::pointQuery(Vec2 point, std::uint32_t layerMask) {
    if (!impl_->canChange())
        return nullptr;
    impl_->syncTransforms();
    PointQuery q;
    q.point = toB2(point);
    q.mask = layerMask;
    b2AABB box;
    box.lowerBound = q.point - b2Vec2(0.0001f, 0.0001f);
    box.upperBound = q.point + b2Vec2(0.0001f, 0.0001f);
    impl_->world_.QueryAABB(&q, box);
    return q.best;
}

void PhysicsWorld::debugDraw(DebugDrawSink& sink) const {
    const b2World& w = impl_->world_;
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled())
            continue;
        const b2Transform& xf = b->GetTransform();
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const Collider* c = WorldImpl::colliderOf(f);
            DebugShapeInfo info;
            info.collider = c;
            info.layer = c ? c->object().layer() : 0;
            info.trigger = f->IsSensor();
            info.isStatic = b->GetType() == b2_staticBody;
            info.awake = b->IsAwake();
            const b2Shape* s = f->GetShape();
            switch (s->GetType()) {
            case b2Shape::e_circle: {
                auto* cs = static_cast<const b2CircleShape*>(s);
                sink.circle(fromB2(b2Mul(xf, cs->m_p)), cs->m_radius, fromB2(xf.q.GetXAxis()),
                            info);
                break;
            }
            case b2Shape::e_polygon: {
                auto* ps = static_cast<const b2PolygonShape*>(s);
                Vec2 pts[b2_maxPolygonVertices];
                for (int i = 0; i < ps->m_count; ++i)
                    pts[i] = fromB2(b2Mul(xf, ps->m_vertices[i]));
                sink.polygon(pts, ps->m_count, info);
                break;
            }
            case b2Shape::e_edge: {
                auto* es = static_cast<const b2EdgeShape*>(s);
                sink.segment(fromB2(b2Mul(xf, es->m_vertex1)), fromB2(b2Mul(xf, es->m_vertex2)),
                             info);
                break;
            }
            default:
                break;
            }
        }
    }
    for (const b2Joint* j = w.GetJointList(); j; j = j->GetNext()) {
        DebugJointKind kind = j->GetType() == e_revoluteJoint   ? DebugJointKind::Hinge
                              : j->GetType() == e_distanceJoint ? DebugJointKind::Distance
                                                                : DebugJointKind::Fixed;
        sink.joint(fromB2(j->GetAnchorB()), fromB2(j->GetAnchorA()), kind);
    }
    for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        for (int i = 0; i < c->GetManifold()->pointCount; ++i)
            sink.contactPoint(fromB2(wm.points[i]), fromB2(wm.normal));
    }
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies_.size());
}

int PhysicsWorld::touchingContactCount() const {
    int n = 0;
    for (const b2Contact* c = impl_->world_.GetContactList(); c; c = c->GetNext())
        n += c->IsTouching() ? 1 : 0;
    return n;
}

std::size_t PhysicsWorld::pendingEventCount() const {
    return impl_->events_.size();
}

void PhysicsWorld::stepWorld(float dt) {
    impl_->step(dt);
}

void PhysicsWorld::afterStep() {
    impl_->deliver();
}

} // namespace engine
