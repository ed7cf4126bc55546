// A tiny physics scene for the tests: an engine with a physics world, helpers that make
// ground, boxes and balls, and a component that logs every contact event it receives.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Records the contact and trigger events that reach its object.
class ContactLog : public Component {
public:
    // The two pointers are plain addresses, so they may be followed only while the other object
    // still exists.
    struct Entry {
        char kind; // 'b' begin, 'e' end, 't' trigger enter
        SceneObject* other;
        Collider* otherCollider;
        Vec2 relativeVelocity;
        int pointCount;
        Vec2 point;
        Vec2 velocityAtDelivery; // this object's body, when the event arrived
    };
    // Entries stay in arrival order and nothing here clears them, so counts cover the log's whole
    // life, not just the last step.
    std::vector<Entry> entries;

    void onContactBegin(const Contact& c) override { add('b', c); }
    void onContactEnd(const Contact& c) override { add('e', c); }
    void onTriggerEnter(Collider& other) override {
        // A trigger event brings only the other collider, so the relative velocity and point stay
        // default and the point count is 0.
        entries.push_back({'t', &other.object(), &other, {}, 0, {}, velocity()});
    }
    int count(char kind) const {
        int n = 0;
        for (auto& e : entries)
            n += e.kind == kind;
        return n;
    }
    int count(char kind, const SceneObject& other) const {
        int n = 0;
        for (auto& e : entries)
            n += e.kind == kind && e.other == &other;
        return n;
    }
    // The result points into the vector, so the next logged event may invalidate it; read it
    // before stepping again. Null when no entry has that kind.
    const Entry* first(char kind) const {
        for (auto& e : entries)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }

private:
    Vec2 velocity() const {
        auto* rb = object().getComponentInParent<RigidBody>();
        // An object with no body, such as one from ground(), logs Vec2{}.
        return rb ? rb->velocity() : Vec2{};
    }
    void add(char kind, const Contact& c) {
        // The first point is read only when the contact reports at least one.
        entries.push_back({kind, c.otherObject, c.collider, c.relativeVelocity, c.pointCount,
                           c.pointCount ? c.point(0) : Vec2{}, velocity()});
    }
};

struct PhysicsScene {
    Engine engine;
    PhysicsWorld physics;

    PhysicsScene() {
        engine.addSubsystem(physics);
        physics.setGravity({0, -10});
    }
    // physics is declared after engine and so is destroyed first; shutting down here lets the
    // engine finish while the subsystem it was given still exists.
    ~PhysicsScene() { engine.shutdown(); }

    Scene& scene() { return engine.scene(); }
    // Each frame advances 0.02 s, so steps(50) is one second.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(0.02f);
    }

    // Static scenery: a box collider without a body.
    SceneObject& ground(Vec2 center = {0, -0.5f}, Vec2 size = {40, 1}, int layer = 0,
                        std::string name = "ground") {
        SceneObject& o = scene().createObject(std::move(name));
        o.setLayer(layer);
        o.transform().setPosition(center);
        // Size is full width and height: the default slab, 1 high and centred at y -0.5, has its
        // top at y 0.
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    SceneObject& box(Vec2 pos, Vec2 size = {1, 1}, float mass = 1, int layer = 0,
                     std::string name = "box") {
        SceneObject& o = scene().createObject(std::move(name));
        o.setLayer(layer);
        o.transform().setPosition(pos);
        o.addComponent<RigidBody>().setMass(mass);
        o.addComponent<BoxCollider>().setSize(size);
        return o;
    }
    SceneObject& ball(Vec2 pos, float radius = 0.5f, float mass = 1, std::string name = "ball") {
        SceneObject& o = scene().createObject(std::move(name));
        o.transform().setPosition(pos);
        o.addComponent<RigidBody>().setMass(mass);
        o.addComponent<CircleCollider>().setRadius(radius);
        return o;
    }
};

// The object needs a RigidBody of its own: box() and ball() add one, ground() does not.
inline RigidBody& body(SceneObject& o) {
    return *o.getComponent<RigidBody>();
}

} // namespace physics_test
