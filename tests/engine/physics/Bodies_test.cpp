// Bodies: moves through the solver, teleports, forces and impulses, mass and scale, and
// inputs that Box2D would abort on.
#include "PhysicsTestScene.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PolygonCollider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace physics_test;

TEST(Bodies, MovePositionGoesThroughTheSolverAndGivesTheVelocityBack) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    SceneObject& hand = s.box({0, 0}, {0.5f, 0.5f});
    RigidBody& rb = body(hand);
    rb.setVelocity({0, 1});

    rb.movePosition({0.5f, 0});
    s.steps(1);
    EXPECT_NEAR(rb.position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(hand.transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-5f); // the velocity before the move
    EXPECT_NEAR(rb.velocity().y, 1, 1e-5f);

    // Repeated moves drive the position without piling up momentum.
    rb.setVelocity({0, 0});
    for (int i = 0; i < 20; ++i) {
        rb.movePosition(rb.position() + Vec2{0.1f, 0});
        s.steps(1);
    }
    EXPECT_NEAR(rb.position().x, 2.5f, 1e-3f);
    s.steps(10);
    EXPECT_NEAR(rb.position().x, 2.5f, 1e-3f);

    // A wall stops a move: contacts still act during it.
    s.ground({4, 0}, {0.2f, 4}, 0, "wall");
    rb.movePosition({6, 0});
    s.steps(1);
    EXPECT_LT(rb.position().x, 4.0f);
}

TEST(Bodies, MoveRotationTurnsThroughTheSolverAndKeepsTheAngleContinuous) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    RigidBody& rb = body(s.box({0, 0}));
    rb.setAngularVelocity(30);
    rb.moveRotation(45);
    s.steps(1);
    EXPECT_NEAR(rb.rotation(), 45, 0.01f);
    EXPECT_NEAR(rb.angularVelocity(), 30, 1e-3f);
    // Several turns of 80 degrees per step pass 360 without wrapping.
    rb.setAngularVelocity(0);
    for (int i = 0; i < 6; ++i) {
        rb.moveRotation(rb.rotation() + 80);
        s.steps(1);
    }
    EXPECT_NEAR(rb.rotation(), 45 + 480, 0.05f);
    EXPECT_NEAR(rb.object().transform().rotation(), 45 + 480, 0.05f);
}

TEST(Bodies, WritingTheTransformTeleportsAndWakes) {
    PhysicsScene s;
    s.ground();
    SceneObject& box = s.box({0, 0.5f});
    RigidBody& rb = body(box);
    s.steps(100);
    ASSERT_FALSE(rb.isAwake()); // resting
    box.transform().setPosition(Vec2{5, 3});
    box.transform().setRotation(30);
    EXPECT_NEAR(rb.position().x, 5, 1e-5f);
    EXPECT_NEAR(rb.rotation(), 30, 1e-4f);
    EXPECT_TRUE(rb.isAwake());
    s.steps(1);
    EXPECT_NEAR(box.transform().position().x, 5, 0.01f);
    EXPECT_LT(box.transform().position().y, 3.0f); // falling from there

    // Moving the parent of a body moves the body too.
    SceneObject& root = s.scene().createObject("root");
    SceneObject& child = s.box({1, 10}, {1, 1}, 1, 0, "child");
    child.setParent(&root);
    root.transform().setPosition(Vec2{-10, 0});
    s.steps(1);
    EXPECT_NEAR(body(child).position().x, -9, 1e-3f);
}

TEST(Bodies, ForcesLastOneStepAndImpulsesActAtOnce) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    RigidBody& rb = body(s.box({0, 0}, {1, 1}, 2));
    rb.addForce({100, 0});
    s.steps(1);
    EXPECT_NEAR(rb.velocity().x, 100.0f / 2 * 0.02f, 1e-4f);
    s.steps(1); // the force is gone
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    rb.addImpulse({0, 4});
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-5f);
    float w0 = rb.angularVelocity();
    rb.addAngularImpulse(rb.inertia());
    EXPECT_NEAR(rb.angularVelocity() - w0, kRadToDeg, 0.01f);
}

TEST(Bodies, ScaleResizesCollidersAtOnceAndKeepsTheMass) {
    PhysicsScene s;
    SceneObject& box = s.box({0, 0}, {1, 1}, 3);
    auto& shape = *box.getComponent<BoxCollider>();
    RigidBody& rb = body(box);
    float inertia = rb.inertia();
    EXPECT_FALSE(shape.overlapPoint({0.8f, 0}));
    box.transform().setLocalScale({2, 2, 1});
    // The next query or step sees the new size.
    EXPECT_EQ(s.physics.pointQuery({0.8f, 0}), &shape);
    EXPECT_TRUE(shape.overlapPoint({0.8f, 0}));
    EXPECT_NEAR(rb.mass(), 3, 1e-6f);
    EXPECT_NEAR(rb.inertia(), inertia * 4, inertia * 0.05f); // same mass, twice the size
    // A scaled parent counts too; setting the mass keeps the size.
    SceneObject& root = s.scene().createObject("root");
    box.setParent(&root, false);
    box.transform().setLocalScale({1, 1, 1});
    root.transform().setLocalScale({0.5f, 0.5f, 1});
    rb.setMass(10);
    s.steps(1);
    EXPECT_FALSE(shape.overlapPoint(rb.position() + Vec2{0.3f, 0}));
    EXPECT_TRUE(shape.overlapPoint(rb.position() + Vec2{0.2f, 0}));
    EXPECT_NEAR(rb.mass(), 10, 1e-5f);
}

TEST(Bodies, ActivationTakesBodiesOutAndBackWithTheirState) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    SceneObject& box = s.box({0, 0});
    RigidBody& rb = body(box);
    rb.setVelocity({1, 0});
    s.steps(5);
    box.setActive(false);
    EXPECT_FALSE(rb.simulated());
    s.steps(5);
    EXPECT_NEAR(rb.position().x, 0.1f, 1e-4f); // not moving while out
    box.setActive(true);
    EXPECT_TRUE(rb.simulated());
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
    s.steps(5);
    EXPECT_NEAR(rb.position().x, 0.2f, 1e-4f);
}

// A collider switched off keeps its shapes and makes its fixtures from them when it comes
// back (a kick's hitbox, a weapon taken); whatever changed meanwhile shows all the same.
TEST(Bodies, ColliderSwitchedBackOnHasWhatChangedWhileOff) {
    struct Row {
        const char* why;
        void (*change)(SceneObject& hitbox);
        Vec2 inside, outside; // world points, the body at the origin
    };
    const Row rows[] = {
        {"nothing changed: the same box", [](SceneObject&) {}, {0.9f, 0}, {1.2f, 0}},
        {"resized by its setter",
         [](SceneObject& o) {
             o.getComponent<BoxCollider>()->setSize({1, 1});
         },
         {0.4f, 0},
         {0.6f, 0}},
        {"its object scaled",
         [](SceneObject& o) {
             o.transform().setLocalScale({2, 1, 1});
         },
         {1.9f, 0},
         {2.1f, 0}},
        {"moved on its body",
         [](SceneObject& o) {
             o.transform().setLocalPosition({0, 3, 0});
         },
         {0.9f, 3},
         {0.9f, 0}},
        {"turned on its body",
         [](SceneObject& o) { o.transform().setLocalRotation(90); },
         {0, 0.9f},
         {0.9f, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PhysicsScene s;
        s.physics.setGravity({0, 0});
        SceneObject& root = s.scene().createObject("fighter");
        root.addComponent<RigidBody>();
        root.addComponent<CircleCollider>().setRadius(0.1f);
        SceneObject& hitbox = s.scene().createObject("hitbox", &root);
        auto& box = hitbox.addComponent<BoxCollider>();
        box.setSize({2, 0.5f});
        box.setTrigger(true);
        s.steps(1);
        ASSERT_TRUE(box.overlapPoint({0.9f, 0}));
        for (int round = 0; round < 2; ++round) { // off and on twice: the kept shapes are right
            box.setEnabled(false);
            EXPECT_FALSE(box.inWorld());
            if (round == 0)
                row.change(hitbox);
            s.steps(1);
            box.setEnabled(true);
            s.steps(1);
            EXPECT_TRUE(box.overlapPoint(row.inside));
            EXPECT_FALSE(box.overlapPoint(row.outside));
        }
    }
    // A polygon given new points while its object is inactive.
    PhysicsScene s;
    SceneObject& o = s.scene().createObject("wedge");
    auto& wedge = o.addComponent<PolygonCollider>();
    o.setActive(false);
    wedge.setPoints({{0, 0}, {4, 0}, {0, 4}});
    o.setActive(true);
    EXPECT_TRUE(wedge.overlapPoint({3, 0.5f}));
    EXPECT_FALSE(wedge.overlapPoint({-0.4f, 0}));
}

TEST(Bodies, ColliderWithoutBodyIsSceneryAndJoinsABodyAddedLater) {
    PhysicsScene s;
    SceneObject& o = s.scene().createObject("crate");
    auto& shape = o.addComponent<BoxCollider>();
    EXPECT_EQ(shape.attachedRigidBody(), nullptr);
    s.steps(5);
    EXPECT_NEAR(o.transform().position().y, 0, 1e-6f);
    auto& rb = o.addComponent<RigidBody>();
    EXPECT_EQ(shape.attachedRigidBody(), &rb);
    s.steps(5);
    EXPECT_LT(o.transform().position().y, 0);
    s.scene().destroy(rb);
    EXPECT_EQ(shape.attachedRigidBody(), nullptr);
    EXPECT_TRUE(shape.inWorld());
}

// Inputs that would reach a Box2D assertion (and abort the game) if passed through.
TEST(Bodies, DegenerateInputsNeverReachBox2D) {
    PhysicsScene s;
    SceneObject& o = s.box({0, 0});
    RigidBody& rb = body(o);
    // More than 8 corners: split into pieces. Collinear and tiny polygons: no shape.
    std::vector<Vec2> circle;
    for (int i = 0; i < 20; ++i)
        circle.push_back(rotate({1, 0}, 18.0f * i));
    auto& poly = o.addComponent<PolygonCollider>();
    poly.setPoints(circle);
    EXPECT_TRUE(poly.overlapPoint({0.9f, 0.1f}));
    EXPECT_TRUE(poly.overlapPoint({-0.9f, -0.1f}));
    poly.setPoints({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_FALSE(poly.inWorld());
    poly.setPoints({{0, 0}, {0.001f, 0}, {0, 0.001f}});
    EXPECT_FALSE(poly.inWorld());
    poly.setPoints({{0, 0}, {NAN, 1}, {1, 0}});
    EXPECT_FALSE(poly.inWorld());
    // Zero scale, zero size, zero radius.
    o.transform().setLocalScale({0, 1, 1});
    s.steps(1);
    o.transform().setLocalScale({1, 1, 1});
    o.getComponent<BoxCollider>()->setSize({0, 0});
    o.addComponent<CircleCollider>().setRadius(0);
    o.addComponent<CapsuleCollider>().setSize({0, 0});
    // Edges with repeated points or a single point.
    auto& edge = o.addComponent<EdgeCollider>();
    edge.setPoints({{0, 0}, {0, 0}, {0, 0}});
    EXPECT_FALSE(edge.inWorld());
    edge.setPoints({{0, 0}});
    // Mass zero or negative, reversed hinge limits, a joint on its own body, a zero length.
    rb.setMass(0);
    EXPECT_GT(rb.mass(), 0);
    rb.setMass(-5);
    SceneObject& other = s.box({2, 0}, {1, 1}, 1, 0, "other");
    auto& hinge = other.addComponent<HingeJoint>();
    hinge.setConnectedBody(&rb);
    hinge.setLimits({40, -40});
    hinge.setUseLimits(true);
    EXPECT_EQ(hinge.limits().min, -40);
    auto& self = other.addComponent<DistanceJoint>();
    self.setConnectedBody(&body(other));
    EXPECT_FALSE(self.inWorld());
    auto& zero = other.addComponent<DistanceJoint>();
    zero.setConnectedBody(&rb);
    zero.setDistance(0);
    other.addComponent<FixedJoint>().setConnectedBody(&rb);
    rb.setFreezeRotation(true);
    rb.setBodyType(BodyType::Static);
    rb.setBodyType(BodyType::Kinematic);
    rb.setBodyType(BodyType::Dynamic);
    s.steps(10);
    EXPECT_TRUE(std::isfinite(rb.position().x));
    EXPECT_TRUE(std::isfinite(body(other).position().y));
}

TEST(Bodies, FastBodiesStopAtThinWallsInsteadOfPassingThrough) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    s.ground({3, 0}, {0.05f, 4}, 0, "wall");
    SceneObject& bullet = s.ball({0, 0}, 0.05f, 0.1f, "bullet");
    body(bullet).setFastBody(true);
    auto& log = bullet.addComponent<ContactLog>();
    body(bullet).setVelocity({250, 0}); // five units a step
    s.steps(3);
    EXPECT_LT(body(bullet).position().x, 3.0f);
    ASSERT_EQ(log.count('b'), 1);
    EXPECT_NEAR(log.first('b')->relativeVelocity.x, 250, 1.0f); // met at full speed
    // An ordinary body a step thinner than its speed is swept as well.
    SceneObject& crate = s.box({0, 1}, {0.2f, 0.2f}, 1, 0, "crate");
    body(crate).setVelocity({100, 0});
    s.steps(3);
    EXPECT_LT(body(crate).position().x, 3.0f);
}
