/*
 * Gives the game its controls over the physics world: the methods bring their input into range
 * where needed, then read or change the WorldImpl, which holds the Box2D world, the settings, the
 * bodies and the waiting events. Gravity is kept both in the settings and in Box2D, so the two are
 * written together. A change to the collision matrix is followed by a refilter, since existing
 * contacts were made under the old one. Stepping and event delivery are separate calls, and
 * queries and drawing read Box2D's lists directly.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/WorldImpl.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

// Both constructors go through applySettings, which also hands the gravity to Box2D.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {
    applySettings(PhysicsSettings{});
}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<WorldImpl>(*this)) {
    applySettings(settings);
}

// Defined here because WorldImpl is only declared in the header, and unique_ptr needs the full
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

namespace {
// Each axis within range; a NaN axis keeps the gravity there was.
Vec2 saneGravity(Vec2 g, Vec2 before) {
    // With (0, -9.81) before, a request for (NaN, -20000) gives (0, -10000).
    return limits::clampAxes(g, limits::kMaxGravity, before);
}
} // namespace

void PhysicsWorld::applySettings(const PhysicsSettings& s) {
    // The old matrix and gravity must be read before the assignment below overwrites them.
    bool matrixChanged = !(s.matrix == impl_->settings_.matrix);
    const Vec2 before = impl_->settings_.gravity;
    impl_->settings_ = s;
    impl_->settings_.gravity = saneGravity(s.gravity, limits::finite(before) ? before : Vec2{});
    // Settings built in code have not been through the JSON parser, so its 1..100 range is applied
    // here as well.
    impl_->settings_.velocityIterations = std::clamp(s.velocityIterations, 1, 100);
    impl_->settings_.positionIterations = std::clamp(s.positionIterations, 1, 100);
    impl_->world_.SetGravity(toB2(impl_->settings_.gravity));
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
    // Skips the refilter when nothing would change. A layer outside 0..31 reads as not colliding,
    // and set() ignores it.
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
    // The function returns a reference, so the empty name has to outlive the call.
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
    impl_->settings_.gravity = saneGravity(g, impl_->settings_.gravity);
    impl_->world_.SetGravity(toB2(impl_->settings_.gravity));
    impl_->wakeAll(); // resting bodies would not notice a new gravity while asleep
}

void PhysicsWorld::setContinuousMode(ContinuousMode mode) {
    impl_->setContinuousMode(mode);
}

ContinuousMode PhysicsWorld::continuousMode() const {
    return impl_->continuousMode_;
}

void PhysicsWorld::setWorldBounds(WorldBounds bounds) {
    // The corners may come in any order: (5, 0) and (-5, 10) become min (-5, 0) and max (5, 10).
    // An infinite side stops at the coordinate limit and a NaN one becomes 0.
    Vec2 lo = limits::position(bounds.min), hi = limits::position(bounds.max);
    impl_->bounds_ = {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)},
                      {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
    impl_->explicitBounds_ = true;
    impl_->haveBounds_ = true;
}

// Only marks the bounds as out of date; worldBounds() recomputes them when it is asked while the
// mark is set.
void PhysicsWorld::useAutomaticWorldBounds() {
    impl_->explicitBounds_ = false;
    impl_->boundsDirty_ = true;
}

// `out` is written even when the result is false, so callers must look at the result before using
// it.
bool PhysicsWorld::worldBounds(WorldBounds& out) const {
    if (impl_->boundsDirty_)
        impl_->updateBounds();
    out = impl_->bounds_;
    return impl_->haveBounds_;
}

bool PhysicsWorld::hasLeftWorld(const SceneObject& object) const {
    // Handles that no longer lead to a body are skipped.
    for (const Handle<RigidBody>& h : impl_->outside_)
        if (const RigidBody* rb = h.get()) {
            const SceneObject& o = rb->object();
            if (&o == &object || o.isDescendantOf(object))
                return true;
        }
    return false;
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
// Box2D reports each fixture whose tree box overlaps the query box, which is wider than the shape
// itself. The exact point test is therefore made here, and the best collider so far is kept.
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
        // With equal z, ids 7 and 4 give the collider with id 4.
        std::uint32_t id = WorldImpl::idOf(*c);
        // Ties go to the collider made first, whatever order the tree reports them in.
        if (!best || z < bestZ || (z == bestZ && id < bestId)) {
            best = c;
            bestZ = z;
            bestId = id;
        }
        // True tells Box2D to go on; stopping at the first hit would miss a collider with a lower
        // z.
        return true;
    }
};
} // namespace

Collider* PhysicsWorld::pointQuery(Vec2 point, std::uint32_t layerMask) {
    // Null therefore means either no hit, a point that is not finite, or a moment when the world
    // cannot be changed.
    if (!impl_->canChange() || !limits::finite(point))
        return nullptr;
    // Must come before the query, because the tree and the point test use Box2D's transforms and
    // not those of the scene objects.
    impl_->syncTransforms();
    PointQuery q;
    q.point = toB2(point);
    q.mask = layerMask;
    b2AABB box;
    // A tiny box around the point, 0.0001 to each side, only selects candidates; it does not widen
    // the colliders.
    box.lowerBound = q.point - b2Vec2(0.0001f, 0.0001f);
    box.upperBound = q.point + b2Vec2(0.0001f, 0.0001f);
    impl_->world_.QueryAABB(&q, box);
    return q.best;
}

void PhysicsWorld::debugDraw(DebugDrawSink& sink) const {
    const b2World& w = impl_->world_;
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        // Disabled bodies take no part in the simulation, so they are not drawn.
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
                // The body's x axis goes along with the circle, since a centre and a radius alone
                // would not show its rotation.
                auto* cs = static_cast<const b2CircleShape*>(s);
                sink.circle(fromB2(b2Mul(xf, cs->m_p)), cs->m_radius, fromB2(xf.q.GetXAxis()),
                            info);
                break;
            }
            case b2Shape::e_polygon: {
                auto* ps = static_cast<const b2PolygonShape*>(s);
                // Box2D polygons never have more corners than this constant. The array lives only
                // for this pass, so a sink that needs the points later must copy them.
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
        // A joint that is neither revolute nor distance is drawn as Fixed.
        DebugJointKind kind = j->GetType() == e_revoluteJoint   ? DebugJointKind::Hinge
                              : j->GetType() == e_distanceJoint ? DebugJointKind::Distance
                                                                : DebugJointKind::Fixed;
        sink.joint(fromB2(j->GetAnchorB()), fromB2(j->GetAnchorA()), kind);
    }
    for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext()) {
        // Box2D also lists pairs whose boxes overlap while their shapes do not touch, and sensor
        // contacts have no contact points to draw.
        if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // The world manifold has room for two points, but only the first pointCount of them are
        // filled.
        for (int i = 0; i < c->GetManifold()->pointCount; ++i)
            sink.contactPoint(fromB2(wm.points[i]), fromB2(wm.normal));
    }
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies_.size());
}

float PhysicsWorld::lastBox2DStepMilliseconds() const {
    return impl_->world_.GetProfile().step;
}

int PhysicsWorld::touchingContactCount() const {
    int n = 0;
    // Counts pairs of fixtures, sensors included, so two colliders made of several shapes can add
    // more than one.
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
