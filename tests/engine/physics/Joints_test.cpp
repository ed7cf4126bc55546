// Joints: hinge limits and angles, motors, enabling, activation, and the ragdoll that the
// game's fighters are made of.
#include "PhysicsTestScene.h"
#include "RagdollFixture.h"

#include "engine/physics/DistanceJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace physics_test;

namespace {

// A bar hinged to a fixed point of the world at its left end.
struct Pendulum {
    SceneObject* bar;
    HingeJoint* hinge;
};

Pendulum pendulum(PhysicsScene& s, Vec2 pivot) {
    SceneObject& bar = s.box(pivot + Vec2{1, 0}, {2, 0.2f});
    auto& h = bar.addComponent<HingeJoint>();
    h.setAnchor({-1, 0});
    return {&bar, &h};
}

} // namespace

TEST(Joints, HingeLimitsHoldAndCanBeSwitchedOffAndOn) {
    PhysicsScene s;
    Pendulum p = pendulum(s, {0, 5});
    p.hinge->setLimits({-20, 10});
    p.hinge->setUseLimits(true);
    float lowest = 0;
    for (int i = 0; i < 100; ++i) {
        s.steps(1);
        lowest = std::min(lowest, p.hinge->jointAngle());
    }
    // Gravity pulls the bar down against the lower limit, within Box2D's angular slop.
    EXPECT_NEAR(lowest, -20, 2.5f);
    EXPECT_NEAR(p.hinge->jointAngle(), -20, 2.5f);

    p.hinge->setUseLimits(false);
    s.steps(30);
    EXPECT_LT(p.hinge->jointAngle(), -60);

    // Back on: the bar is pushed back into the range it left.
    p.hinge->setUseLimits(true);
    s.steps(60);
    EXPECT_NEAR(p.hinge->jointAngle(), -20, 3.0f);

    // New limits while on, given the wrong way round, are the same range.
    p.hinge->setLimits({50, 30});
    s.steps(60);
    EXPECT_NEAR(p.hinge->jointAngle(), 30, 3.0f);
    // The anchor never left the pivot.
    EXPECT_LT((p.hinge->worldAnchor() - Vec2{0, 5}).magnitude(), 0.02f);
}

TEST(Joints, JointAngleAndRotationStayContinuousPastFullTurns) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    Pendulum p = pendulum(s, {0, 0});
    p.hinge->setMotor({720, 1e6f});
    p.hinge->setUseMotor(true);
    float last = p.hinge->jointAngle();
    for (int i = 0; i < 75; ++i) {
        s.steps(1);
        float a = p.hinge->jointAngle();
        ASSERT_GT(a, last) << "step " << i;
        last = a;
    }
    EXPECT_NEAR(last, 720 * 1.5f, 30);
    EXPECT_NEAR(p.hinge->jointSpeed(), 720, 5);
    EXPECT_NEAR(p.bar->transform().rotation(), last, 0.5f);
}

TEST(Joints, HingeAngleIsTheBodyRelativeToTheConnectedBody) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    SceneObject& torso = s.box({0, 0}, {1, 1}, 5, 0, "torso");
    body(torso).setBodyType(BodyType::Static);
    SceneObject& leg = s.box({0, -1}, {0.3f, 1}, 1, 0, "leg");
    auto& hip = leg.addComponent<HingeJoint>();
    hip.setConnectedBody(&body(torso));
    body(leg).moveRotation(30); // counter-clockwise, about the hinge at the leg's centre
    s.steps(1);
    EXPECT_NEAR(hip.jointAngle(), 30, 0.5f);
    torso.transform().setRotation(10);
    s.steps(1);
    EXPECT_NEAR(hip.jointAngle(), body(leg).rotation() - 10, 0.5f);
    // The reference is taken when the joint is made: a torso that already leans counts 0.
    SceneObject& t2 = s.box({5, 0}, {1, 1}, 5, 0, "torso 2");
    t2.transform().setRotation(40);
    SceneObject& l2 = s.box({5, -1}, {0.3f, 1}, 1, 0, "leg 2");
    auto& hip2 = l2.addComponent<HingeJoint>();
    hip2.setConnectedBody(&body(t2));
    EXPECT_NEAR(hip2.jointAngle(), 0, 0.01f);
}

TEST(Joints, DisabledJointsLeaveTheWorldAndComeBackWithTheSamePose) {
    PhysicsScene s;
    Pendulum p = pendulum(s, {0, 5});
    p.hinge->setLimits({-10, 10});
    p.hinge->setUseLimits(true);
    s.steps(30);
    float held = p.hinge->jointAngle();
    p.hinge->setEnabled(false);
    EXPECT_FALSE(p.hinge->inWorld());
    s.steps(20);
    EXPECT_LT(p.bar->transform().position().y, 4.5f); // falling freely
    // Back where it was, then re-enabled: same reference angle, same limits.
    body(*p.bar).setVelocity({});
    body(*p.bar).setAngularVelocity(0);
    p.bar->transform().setPosition(Vec2{0, 5} + rotate({1, 0}, held));
    p.bar->transform().setRotation(held);
    p.hinge->setEnabled(true);
    EXPECT_NEAR(p.hinge->jointAngle(), held, 0.01f);
    s.steps(30);
    EXPECT_NEAR(p.hinge->jointAngle(), -10, 2.5f);
}

TEST(Joints, DeactivateMoveActivateTeleportsAJointedBody) {
    PhysicsScene s;
    s.ground({0, -0.5f}, {100, 1});
    SceneObject& root = s.scene().createObject("prop");
    SceneObject& a = s.box({0, 2}, {1, 1}, 1, 0, "a");
    SceneObject& b = s.box({1.5f, 2}, {1, 0.5f}, 1, 0, "b");
    a.setParent(&root);
    b.setParent(&root);
    auto& h = b.addComponent<HingeJoint>();
    h.setConnectedBody(&body(a));
    h.setAnchor({-0.75f, 0});
    s.steps(50); // lying on the ground
    root.setActive(false);
    root.transform().setPosition(Vec2{20, 5});
    root.setActive(true);
    EXPECT_NEAR(body(b).position().x, b.transform().position().x, 1e-4f);
    EXPECT_GT(body(b).position().x, 19);
    EXPECT_GT(body(b).position().y, 5);
    s.steps(1);
    EXPECT_LT((h.worldAnchor() - h.connectedWorldAnchor()).magnitude(), 0.01f);
    EXPECT_LT(body(b).velocity().magnitude(), 1.0f); // no yank back to the old place
    EXPECT_GT(body(a).position().x, 19);
}

TEST(Joints, DistanceAndFixedJointsHoldTheirBodies) {
    PhysicsScene s;
    // A rope from a fixed point: the hanging box may come closer, never farther.
    SceneObject& point = s.scene().createObject("grab point");
    point.transform().setPosition(Vec2{0, 10});
    point.addComponent<RigidBody>().setBodyType(BodyType::Static);
    SceneObject& hand = s.box({0, 8}, {0.3f, 0.3f}, 1, 0, "hand");
    auto& rope = point.addComponent<DistanceJoint>();
    rope.setMaxDistanceOnly(true);
    rope.setConnectedBody(&body(hand));
    EXPECT_NEAR(rope.distance(), 2, 1e-4f);
    body(hand).setVelocity({3, 0});
    s.steps(100);
    EXPECT_LE((body(hand).position() - Vec2{0, 10}).magnitude(), 2.02f);
    body(hand).setVelocity({0, 15});
    s.steps(3);
    EXPECT_LT((body(hand).position() - Vec2{0, 10}).magnitude(), 1.9f);
    // A fixed joint keeps the relative pose.
    SceneObject& base = s.box({5, 0}, {1, 1}, 1, 0, "base");
    SceneObject& top = s.box({5, 1}, {0.5f, 0.5f}, 1, 0, "top");
    top.addComponent<FixedJoint>().setConnectedBody(&body(base));
    body(base).setAngularVelocity(90);
    s.steps(20);
    Vec2 rel = rotate(body(top).position() - body(base).position(), -body(base).rotation());
    EXPECT_NEAR(rel.x, 0, 0.02f);
    EXPECT_NEAR(rel.y, 1, 0.02f);
    EXPECT_NEAR(body(top).rotation() - body(base).rotation(), 0, 0.5f);
    // Destroying the connected body leaves the joint out, not tied to the world.
    s.scene().destroy(hand);
    EXPECT_FALSE(rope.inWorld());
    s.steps(1);
    EXPECT_FALSE(rope.inWorld());
}

TEST(Joints, RagdollDroppedFromFiveUnitsStaysWhole) {
    PhysicsScene s;
    s.physics.setGravity({0, -8});
    s.ground({0, -0.5f}, {60, 1});
    ragdoll::Built r = ragdoll::build(s.scene(), {0, 5});
    ASSERT_EQ(r.bodies.size(), 14u);
    ASSERT_EQ(r.hinges.size(), 13u);
    for (auto* h : r.hinges)
        ASSERT_TRUE(h->inWorld());
    float worst = 0;
    for (int i = 0; i < 500; ++i) {
        s.steps(1);
        for (RigidBody* rb : r.bodies) {
            Vec2 p = rb->position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(rb->rotation()))
                << "step " << i;
        }
        worst = std::max(worst, ragdoll::maxJointError(r));
    }
    EXPECT_LT(worst, 0.05f);
    // Landed, not sunk into the ground nor thrown away.
    for (RigidBody* rb : r.bodies) {
        EXPECT_GT(rb->position().y, -0.05f) << rb->object().name();
        EXPECT_LT(std::fabs(rb->position().x), 5.0f) << rb->object().name();
    }
    // Every hinge kept its limits, within Box2D's slop.
    for (std::size_t i = 0; i < r.hinges.size(); ++i) {
        const auto& part = ragdoll::parts()[i + 1];
        EXPECT_GE(r.hinges[i]->jointAngle(), part.lower - 5) << part.name;
        EXPECT_LE(r.hinges[i]->jointAngle(), part.upper + 5) << part.name;
    }
}

// A joint made on an active object toward a body whose object was never active makes that
// body early; destroying the inactive object must take the early body out of the world.
TEST(Joints, ABodyMadeEarlyForAJointLeavesWithItsNeverActiveObject) {
    PhysicsScene s;
    SceneObject& sleeper = s.scene().createObject("sleeper");
    sleeper.setActive(false);
    sleeper.transform().setPosition(Vec3{3, 5, 0});
    auto& sleeperBody = sleeper.addComponent<RigidBody>();
    sleeper.addComponent<BoxCollider>().setSize({1, 1});
    SceneObject& holder = s.box({0, 5});
    auto& h = holder.addComponent<HingeJoint>();
    h.setConnectedBody(&sleeperBody);
    s.steps(2);
    s.scene().destroy(sleeper);
    s.steps(5); // every step walks the world's bodies: none may be a freed one
    EXPECT_FALSE(h.inWorld());
    EXPECT_EQ(s.physics.bodyCount(), 1);
}
