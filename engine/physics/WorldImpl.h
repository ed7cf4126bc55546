// Inside of the physics world: the Box2D world, the contact bookkeeping and the operations
// the physics components call. Included only by this folder's sources.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PairTable.h"
#include "engine/physics/PhysicsLimits.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PointEffector.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Watchdog.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::physics_detail {

struct ShapeScratch;

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}
inline b2Body* nativeBody(void* p) {
    return static_cast<b2Body*>(p);
}

// An object's world pose as Box2D may take it: far values pulled in, a NaN axis keeps the
// fallback's (the body's own pose).
struct NativePose {
    b2Vec2 position;
    float angle; // radians
};
inline NativePose nativePose(const Transform& t, b2Vec2 fallback = b2Vec2(0, 0),
                             float fallbackAngle = 0) {
    Vec2 p = limits::position(t.position().xy(), fromB2(fallback));
    float degrees = limits::angle(t.rotation(), fallbackAngle * kRadToDeg);
    return {toB2(p), degrees * kDegToRad};
}

enum class EventKind : std::uint8_t { ContactBegin, ContactEnd, TriggerEnter };

// One contact or trigger event waiting for delivery. Handles, so that a side destroyed in
// the meantime reads as gone.
struct Event {
    EventKind kind = EventKind::ContactBegin;
    Handle<Collider> colliderA, colliderB;
    Handle<SceneObject> objectA, objectB;
    std::uint32_t idA = 0, idB = 0;
    std::array<Vec2, 2> points{};
    int pointCount = 0;
    Vec2 normal{};     // from A toward B
    Vec2 relativeAB{}; // velocity of A minus velocity of B at the contact
};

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

// A body's hot data, in the world's body list: the passes over every body in a step read
// these in a stream, and reach into a component, its object or its Box2D body only where
// they must.
struct BodySlot {
    RigidBody* rb = nullptr;
    b2Body* body = nullptr;
    SceneObject* object = nullptr;
    std::uint32_t versionSeen = 0; // the object's transformVersion() the body last matched
    bool nested = false;           // under another body's object: written back every step
    // What a step must move it, at least, for the sweep to look closer: the least of the
    // reaches it has as a fast body and as another (sweepFastBodies).
    float minReach = 0.05f;
};

// Asks the memory for what a pass will read a few entries ahead: the body list is a stream,
// but the objects and the Box2D bodies it points to are scattered.
inline void prefetch(const void* p) {
    __builtin_prefetch(p);
}
// A Box2D body's flags, pose, centre and velocities lie in its first 76 bytes.
inline void prefetchBody(const b2Body* b) {
    prefetch(b);
    prefetch(reinterpret_cast<const char*>(b) + 72);
}
constexpr std::size_t kPrefetchAhead = 8;
// An object's transformVersion(), which is kept right after its transform.
inline void prefetchVersion(const SceneObject* o) {
    prefetch(reinterpret_cast<const char*>(&o->transform()) + sizeof(Transform));
}

// A collider in the world's list, with what the transform check of every step reads.
struct ColliderSlot {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    std::uint32_t versionSeen = 0; // the object's transformVersion() the shapes last matched
};

class WorldImpl : public b2ContactListener, public b2ContactFilter, public b2DestructionListener {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl() override;

    PhysicsWorld& owner_;
    b2World world_;
    b2Body* ground_ = nullptr; // world anchor of joints without a connected body
    PhysicsSettings settings_;

    // Registries.
    std::vector<BodySlot> bodies_;        // in write-back order (sortBodies)
    std::vector<ColliderSlot> colliders_; // every collider built once, until it leaves
    std::vector<Joint*> joints_;
    std::vector<PointEffector*> effectors_;
    std::vector<RigidBody*> moves_;
    bool bodiesUnsorted_ = false;

    // Events.
    std::vector<Event> events_;
    std::vector<Event> deliveryBuffer_;
    struct DeferredEnd {
        std::uint64_t key = 0;
        bool emit = false;     // a contact (not a trigger) pair: an end event is due
        bool resolved = false; // the pair touched again: nothing ended
        Event event;
    };
    std::vector<DeferredEnd> deferredEnds_;
    PairTable pairs_;
    // Collider pairs whose begin reached a side (bit 1: the lower collider id, bit 2: the
    // higher), so an end reaches exactly the sides that saw the begin.
    PairTable delivered_;
    std::vector<RigidBody*> swept_; // fast bodies held back this step
    // Trigger pairs a fast body's path crosses this step, entered after the step unless
    // Box2D saw them touch.
    struct PassedTrigger {
        std::uint64_t key = 0;
        Collider* self = nullptr;
        Collider* other = nullptr;
        const b2Fixture* selfFixture = nullptr;
        const b2Fixture* otherFixture = nullptr;
        int otherChild = 0;
        float t = 1; // of the step, when they first touch
        bool wasTouching = false;
    };
    std::vector<PassedTrigger> passed_;
    ContinuousMode continuousMode_ = ContinuousMode::Sweep;

    // World bounds.
    bool explicitBounds_ = false;
    bool boundsDirty_ = true; // static colliders changed: the automatic bounds follow
    bool haveBounds_ = false;
    WorldBounds bounds_;
    std::vector<Handle<RigidBody>> outside_;   // assembly bodies outside after the last step
    std::vector<Handle<SceneObject>> leaving_; // loose bodies' objects to destroy
    Watchdog watchdog_;                        // checks every step (Watchdog.h)
    void updateBounds();
    // A layer that meets no layer holds nothing up (the screen's buttons): its static shapes
    // neither make the automatic bounds nor, moved with the camera, call for them again.
    bool holdsBodies(int layer) const { return settings_.matrix.row(layer) != 0; }
    bool insideBounds(Vec2 center) const {
        return center.x >= bounds_.min.x && center.x <= bounds_.max.x &&
               center.y >= bounds_.min.y && center.y <= bounds_.max.y;
    }
    // A body whose centre is out of bounds: an assembly's is noted, a loose one's object is
    // destroyed by dropLeaving() once the write-back is done.
    void noteOutside(RigidBody& rb);
    void dropLeaving();
    std::unique_ptr<ShapeScratch> shapeScratch_; // the shape builder's buffers, kept for reuse
    const Collider* rebuilding_ = nullptr;       // ends of this collider's shapes may resume
    std::uint32_t nextColliderId_ = 1;
    std::uint32_t effectorStamp_ = 0;
    bool stepping_ = false;
    bool delivering_ = false;

    // Bodies.
    BodySlot& slotOf(const RigidBody& rb) { return bodies_[static_cast<std::size_t>(rb.index_)]; }
    void addSlot(RigidBody& rb, b2Body* body);
    void removeSlot(RigidBody& rb);
    b2Body* ensureBody(RigidBody& rb);
    void destroyBody(RigidBody& rb);
    void enableBody(RigidBody& rb, bool on);
    void applyMass(RigidBody& rb);
    void applyBodyFlags(RigidBody& rb);
    // Pulls the designer's values (content may have set them directly) into range.
    static void sanitize(RigidBody& rb);
    void teleportIfMoved(RigidBody& rb);
    void requestMove(RigidBody& rb);
    void cancelMove(RigidBody& rb);
    void updateNesting(RigidBody& rb);

    // Colliders.
    ColliderSlot& slotOf(const Collider& c) {
        return colliders_[static_cast<std::size_t>(c.index_)];
    }
    void buildCollider(Collider& c, bool resumable = false);
    void destroyShapes(Collider& c, bool resumable = false);
    void rebuildCollider(Collider& c, bool resumable);
    void unregisterCollider(Collider& c);
    void refilter(Collider& c);
    void refilterAll();
    void findNewContacts();
    void syncCollider(Collider& c);
    // Colliders under `top` re-resolve their body (a body was added or removed).
    void reattachColliders(SceneObject& top);
    void regroup(SceneObject& top);
    static std::uint32_t groupOf(const SceneObject& obj);
    RigidBody* findBody(const SceneObject& obj) const;
    bool shouldBeInWorld(const Collider& c) const;
    const RigidBody* leavingBody_ = nullptr; // being destroyed: colliders look past it
    // The colliders of a body being destroyed, or under a body just made: reused.
    std::vector<Collider*> detached_;

    // Joints.
    void createJoint(Joint& j);
    void destroyJoint(Joint& j);
    void configureJoint(Joint& j, b2Body* own, b2Body* other);
    void unregisterJoint(Joint& j);

    // Effectors.
    void addEffector(PointEffector& e);
    void removeEffector(PointEffector& e);
    void applyEffectors();

    // Step.
    void sweepFastBodies(float dt);
    void notePassedTrigger(const b2Fixture& self, const b2Fixture& other, int otherChild, float t);
    void enterPassedTriggers();
    void setContinuousMode(ContinuousMode mode);
    // Box2D's bullet flag, only in the mode that lets Box2D's own continuous collision run.
    bool bulletFlag(const RigidBody& rb) const {
        return rb.fastBody_ && continuousMode_ == ContinuousMode::Box2DBullets;
    }
    void syncTransforms();
    // The body list in write-back order, after a body joined, left or moved in the tree.
    void sortBodies();
    // Poses written back to the objects, and the bounds checked, after the step.
    void writeBack();
    void settle(BodySlot& slot);
    void markSeen(RigidBody& rb);
    void step(float dt);
    // Moves and turns take their velocities for the step; afterwards the bodies get back the
    // velocities they had, and the swept bodies their approach speed.
    void startMoves(float dt);
    void endMoves();
    void endSweeps(); // the swept bodies that reached their hold get their approach speed
    void deliver();
    void deliverSide(const Event& e, bool sideA);
    void flushDeferredEnds(std::size_t insertAt);

    bool canChange() const { return !world_.IsLocked(); }
    bool shouldCollide(const Collider& a, const Collider& b) const;
    // Two colliders on these layers, in these collision groups (0: none), meet.
    bool meet(int layerA, std::uint32_t groupA, int layerB, std::uint32_t groupB) const {
        if (groupA != 0 && groupA == groupB)
            return false;
        return (settings_.matrix.row(layerA) >> layerB) & 1u;
    }
    // A collider's layer and group, carried in its fixtures' filter data, which Box2D's broad
    // phase holds when it asks whether a new pair meets: no reach into the colliders.
    // Box2D's own use of the filter is replaced by ShouldCollide.
    static b2Filter filterOf(const Collider& c);
    bool shouldCollide(const b2Filter& a, const b2Filter& b) const;

    // Box2D callbacks: they only record.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    static Collider* colliderOf(const b2Fixture* f) {
        return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }
    static RigidBody* bodyOf(const b2Body* b) {
        return reinterpret_cast<RigidBody*>(const_cast<b2Body*>(b)->GetUserData().pointer);
    }
    static std::uint32_t idOf(const Collider& c) { return c.id_; }
    static std::uint32_t& stampOf(RigidBody& rb) { return rb.effectorStamp_; }
    void wakeAll();
    static std::uint64_t pairKey(const Collider& a, const Collider& b);
};

// The world of a component, through the engine (null when the engine has none).
PhysicsWorld* findWorld(Component& c);

} // namespace engine::physics_detail
