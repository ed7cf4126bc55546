// The test ragdoll: 14 bodies and 13 limited hinges, shaped like a fighter (head, neck, two
// torso bodies, upper arms, forearm-hands, thighs, shins, feet). Built from one table, on
// the engine's components here and directly on Box2D in the physics benchmark.
#pragma once

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"

#include <array>
#include <string>
#include <vector>

namespace ragdoll {

enum class Shape { Box, Circle, Capsule };

// Positions are relative to the point between the feet, on the ground.
struct Part {
    const char* name;
    Shape shape;
    engine::Vec2 size; // box and capsule: width, height; circle: diameter, unused
    engine::Vec2 center;
    float mass;
    int parent;          // body the hinge connects to; -1 for the first torso body
    engine::Vec2 anchor; // the hinge, in the same frame
    float lower, upper;  // hinge limits, degrees
};

inline const std::array<Part, 14>& parts() {
    static const std::array<Part, 14> table{{
        {"Corps 2", Shape::Box, {0.40f, 0.50f}, {0, 1.05f}, 3.0f, -1, {}, 0, 0},
        {"Corps 1", Shape::Box, {0.45f, 0.55f}, {0, 1.58f}, 3.0f, 0, {0, 1.30f}, -30, 30},
        {"neck", Shape::Box, {0.12f, 0.16f}, {0, 1.92f}, 0.5f, 1, {0, 1.85f}, -20, 20},
        {"Tete", Shape::Circle, {0.40f, 0.40f}, {0, 2.18f}, 1.5f, 2, {0, 1.99f}, -30, 30},
        {"arm L",
         Shape::Capsule,
         {0.12f, 0.45f},
         {-0.30f, 1.60f},
         1.0f,
         1,
         {-0.30f, 1.80f},
         -150,
         150},
        {"arm R",
         Shape::Capsule,
         {0.12f, 0.45f},
         {0.30f, 1.60f},
         1.0f,
         1,
         {0.30f, 1.80f},
         -150,
         150},
        {"main 2",
         Shape::Capsule,
         {0.11f, 0.45f},
         {-0.30f, 1.18f},
         0.8f,
         4,
         {-0.30f, 1.39f},
         -140,
         0},
        {"main 1", Shape::Capsule, {0.11f, 0.45f}, {0.30f, 1.18f}, 0.8f, 5, {0.30f, 1.39f}, 0, 140},
        {"leg L",
         Shape::Capsule,
         {0.16f, 0.50f},
         {-0.10f, 0.63f},
         1.5f,
         0,
         {-0.10f, 0.85f},
         -90,
         60},
        {"leg R", Shape::Capsule, {0.16f, 0.50f}, {0.10f, 0.63f}, 1.5f, 0, {0.10f, 0.85f}, -90, 60},
        {"shin L",
         Shape::Capsule,
         {0.14f, 0.40f},
         {-0.10f, 0.27f},
         1.2f,
         8,
         {-0.10f, 0.42f},
         0,
         110},
        {"shin R", Shape::Capsule, {0.14f, 0.40f}, {0.10f, 0.27f}, 1.2f, 9, {0.10f, 0.42f}, 0, 110},
        {"Pied1", Shape::Box, {0.30f, 0.10f}, {-0.05f, 0.05f}, 0.6f, 10, {-0.10f, 0.10f}, -30, 30},
        {"Pied2", Shape::Box, {0.30f, 0.10f}, {0.15f, 0.05f}, 0.6f, 11, {0.10f, 0.10f}, -30, 30},
    }};
    return table;
}

struct Built {
    engine::SceneObject* root = nullptr;
    std::vector<engine::RigidBody*> bodies;
    std::vector<engine::HingeJoint*> hinges;
};

// A ragdoll under a new root object (which carries the collision group) at `origin`, every
// part on `layer`. Made in one batch, as an instantiation would.
inline Built build(engine::Scene& scene, engine::Vec2 origin, int layer = 9,
                   std::string name = "Ragdoll") {
    using namespace engine;
    Built b;
    scene.beginBatch();
    SceneObject& root = scene.createObject(std::move(name));
    root.transform().setPosition(origin);
    root.setLayer(layer);
    root.addComponent<CollisionGroup>();
    b.root = &root;
    for (const Part& p : parts()) {
        SceneObject& o = scene.createObject(p.name, &root);
        o.setLayer(layer);
        o.transform().setLocalPosition(Vec3{p.center});
        auto& rb = o.addComponent<RigidBody>();
        rb.setMass(p.mass);
        rb.setAngularDrag(0.05f);
        switch (p.shape) {
        case Shape::Box:
            o.addComponent<BoxCollider>().setSize(p.size);
            break;
        case Shape::Circle:
            o.addComponent<CircleCollider>().setRadius(p.size.x * 0.5f);
            break;
        case Shape::Capsule:
            o.addComponent<CapsuleCollider>().setSize(p.size);
            break;
        }
        b.bodies.push_back(&rb);
        if (p.parent >= 0) {
            auto& h = o.addComponent<HingeJoint>();
            h.setConnectedBody(b.bodies[static_cast<std::size_t>(p.parent)]);
            h.setAnchor(p.anchor - p.center);
            h.setLimits({p.lower, p.upper});
            h.setUseLimits(true);
            b.hinges.push_back(&h);
        }
    }
    scene.endBatch();
    return b;
}

// The largest distance, over the hinges, between the anchor on a body and the anchor on
// the body it hangs from.
inline float maxJointError(const Built& b) {
    float worst = 0;
    for (const engine::HingeJoint* h : b.hinges) {
        float d = (h->worldAnchor() - h->connectedWorldAnchor()).magnitude();
        worst = d > worst ? d : worst;
    }
    return worst;
}

} // namespace ragdoll
