// Contact and trigger events: what they carry, who receives them, when they are dropped,
// and the layer matrix that decides whether they happen at all.
#include "PhysicsTestScene.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/EdgeCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace engine;
using namespace physics_test;

namespace {

// A subsystem that runs between the world step and the event delivery.
struct BetweenStepAndDelivery : Subsystem {
    std::function<void()> action;
    void stepWorld(float) override {
        if (action)
            action();
    }
};

PhysicsSettings gameSettings() {
    const char* dir = std::getenv("RB_SOURCE_DIR");
    auto loaded = loadPhysicsSettings(std::string(dir ? dir : ".") + "/content/physics.json");
    EXPECT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0].message());
    return loaded.settings.value_or(PhysicsSettings{});
}

} // namespace

TEST(Contacts, BallReportsItsFallingSpeedAtContactBeginNotTheBounce) {
    PhysicsScene s;
    SceneObject& ground = s.ground();
    auto& groundLog = ground.addComponent<ContactLog>();
    SceneObject& ball = s.ball({0, 5.5f});
    ball.getComponent<CircleCollider>()->setBounciness(0.8f);
    auto& log = ball.addComponent<ContactLog>();

    float lastFallSpeed = 0;
    for (int i = 0; i < 100 && !log.count('b'); ++i) {
        lastFallSpeed = -body(ball).velocity().y;
        s.steps(1);
    }
    ASSERT_EQ(log.count('b'), 1);
    const auto& hit = *log.first('b');
    // Five units of fall: sqrt(2 g h) = 10 units per second.
    EXPECT_NEAR(-hit.relativeVelocity.y, 10.0f, 0.6f);
    // The speed the solver met, before it answered: the last falling speed, give or take
    // one step of gravity.
    EXPECT_NEAR(-hit.relativeVelocity.y, lastFallSpeed, 10.0f * 0.02f + 0.01f);
    EXPECT_NEAR(hit.relativeVelocity.x, 0.0f, 1e-4f);
    // By delivery the bounce has already turned the ball around.
    EXPECT_GT(hit.velocityAtDelivery.y, 0.0f);
    EXPECT_EQ(hit.other, &ground);
    ASSERT_GE(hit.pointCount, 1);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    EXPECT_NEAR(hit.point.x, 0.0f, 0.05f);
    // The ground sees the same contact from its side.
    ASSERT_EQ(groundLog.count('b'), 1);
    EXPECT_NEAR(groundLog.first('b')->relativeVelocity.y, -hit.relativeVelocity.y, 1e-4f);
}

TEST(Contacts, GameMatrixDecidesEveryPairBothWays) {
    struct Case {
        int a, b;
        bool collide;
    };
    const Case cases[] = {
        {9, 0, true},    {12, 0, true},   {9, 12, true},  {13, 12, true},  {13, 9, false},
        {14, 9, true},   {14, 12, false}, {15, 12, true}, {15, 9, false},  {16, 9, true},
        {16, 12, false}, {13, 14, true},  {17, 0, true},  {17, 9, true},   {17, 12, true},
        {15, 15, false}, {5, 9, false},   {5, 0, false},  {13, 13, false}, {17, 17, true},
    };
    for (const Case& c : cases)
        for (bool swap : {false, true}) {
            int fallingLayer = swap ? c.b : c.a, restingLayer = swap ? c.a : c.b;
            PhysicsScene s;
            s.physics.applySettings(gameSettings());
            s.physics.setGravity({0, -10});
            s.ground({0, -0.5f}, {10, 1}, restingLayer);
            SceneObject& box = s.box({0, 1.0f}, {1, 1}, 1, fallingLayer);
            auto& log = box.addComponent<ContactLog>();
            s.steps(40);
            EXPECT_EQ(log.count('b') > 0, c.collide)
                << "falling layer " << fallingLayer << " on layer " << restingLayer;
            EXPECT_EQ(box.transform().position().y > 0, c.collide)
                << "falling layer " << fallingLayer << " on layer " << restingLayer;
        }
}

TEST(Contacts, LayerChangeAndMatrixChangeRefilterAtOnce) {
    PhysicsScene s;
    CollisionMatrix m = CollisionMatrix::all();
    m.set(0, 5, false);
    s.physics.setCollisionMatrix(m);
    SceneObject& ground = s.ground();
    SceneObject& box = s.box({0, 0.5f});
    auto& log = box.addComponent<ContactLog>();
    s.steps(10);
    ASSERT_EQ(log.count('b'), 1);

    box.setLayer(5); // no longer meets the ground: the contact ends, the box sinks in
    s.steps(1);
    EXPECT_EQ(log.count('e'), 1);
    s.steps(5);
    EXPECT_LT(box.transform().position().y, 0.45f);

    // The matrix itself changing lets the box meet the ground again, overlapping as it is.
    s.physics.setLayersCollide(0, 5, true);
    s.steps(1);
    EXPECT_EQ(log.count('b'), 2);
    EXPECT_EQ(log.entries.back().other, &ground);
}

// A receiver of events that is switched off.
class DisabledListener : public ContactLog {};

TEST(Contacts, EventsReachDisabledComponentsButNotInactiveObjects) {
    PhysicsScene s;
    BetweenStepAndDelivery between;
    s.engine.addSubsystem(between);
    s.ground();
    SceneObject& a = s.box({-2, 0.5f}, {1, 1}, 1, 0, "a");
    SceneObject& b = s.box({2, 0.5f}, {1, 1}, 1, 0, "b");
    auto& logA = a.addComponent<DisabledListener>();
    logA.setEnabled(false);
    auto& logB = b.addComponent<ContactLog>();
    // Both boxes touch the ground in the first step; b is switched off before delivery.
    between.action = [&] {
        if (s.physics.pendingEventCount() > 0)
            b.setActive(false);
        between.action = nullptr;
    };
    s.steps(1);
    EXPECT_EQ(logA.count('b'), 1);
    EXPECT_EQ(logB.entries.size(), 0u);
    // Active again: the body comes back into the world and meets the ground anew.
    b.setActive(true);
    s.steps(1);
    EXPECT_EQ(logB.count('b'), 1);
}

// Destroys its own object at its first event; counts what it received.
class SelfDestroyer : public Component {
public:
    int* received = nullptr;
    void onContactBegin(const Contact& c) override {
        ASSERT_TRUE(c.otherObject && c.otherObject->alive());
        ++*received;
        scene().destroy(object());
    }
    void onContactEnd(const Contact&) override { ++*received; }
};

// Logs, and checks that no begin ever names something already destroyed.
class StrictLog : public ContactLog {
public:
    void onContactBegin(const Contact& c) override {
        EXPECT_TRUE(c.otherObject && c.otherObject->alive() && c.collider->alive());
        ContactLog::onContactBegin(c);
    }
};

TEST(Contacts, ObjectDestroyedByAnEarlierHandlerLosesItsLaterEvents) {
    PhysicsScene s;
    // Two ground pieces under one wide box: two contacts begin in the same step.
    auto& g1 = s.ground({-1, -0.5f}, {2, 1}, 0, "g1").addComponent<StrictLog>();
    auto& g2 = s.ground({1, -0.5f}, {2, 1}, 0, "g2").addComponent<StrictLog>();
    SceneObject& box = s.box({0, 0.5f}, {3, 1});
    int received = 0;
    box.addComponent<SelfDestroyer>().received = &received;
    s.steps(1);
    EXPECT_EQ(received, 1);
    // Whichever ground piece's begin came after the destruction was dropped; the ends
    // that destruction raised reach the grounds, without the destroyed side.
    EXPECT_LE(g1.count('b') + g2.count('b'), 1);
    s.steps(2);
    for (const ContactLog* g : {static_cast<ContactLog*>(&g1), static_cast<ContactLog*>(&g2)})
        for (auto& e : g->entries) {
            if (e.kind == 'e') {
                EXPECT_EQ(e.other, nullptr);
            }
        }
    EXPECT_EQ(g1.count('e'), g1.count('b'));
    EXPECT_EQ(g2.count('e'), g2.count('b'));
}

TEST(Contacts, MultiShapeCollidersBeginAndEndOncePerPair) {
    PhysicsScene s;
    // A chain of segments as the ground, and a lying capsule (box and two circles).
    SceneObject& chain = s.scene().createObject("chain");
    chain.addComponent<EdgeCollider>().setPoints(
        {{-10, 0}, {-0.4f, 0}, {0, 0}, {0.4f, 0}, {10, 0}});
    SceneObject& cap = s.scene().createObject("capsule");
    cap.transform().setPosition(Vec2{0, 0.3f});
    cap.addComponent<RigidBody>();
    auto& shape = cap.addComponent<CapsuleCollider>();
    shape.setSize({2, 0.5f});
    shape.setDirection(CapsuleDirection::Horizontal);
    auto& log = cap.addComponent<ContactLog>();
    s.steps(30);
    EXPECT_EQ(log.count('b'), 1);
    EXPECT_EQ(log.count('e'), 0);
    EXPECT_NEAR(cap.transform().position().y, 0.25f, 0.03f);
    body(cap).setVelocity({0, 8});
    s.steps(5);
    EXPECT_EQ(log.count('e'), 1);
}

TEST(Contacts, TriggersReportEnterOnBothSidesAndDoNotCollide) {
    PhysicsScene s;
    SceneObject& zone = s.scene().createObject("zone");
    auto& zoneShape = zone.addComponent<BoxCollider>();
    zoneShape.setSize({4, 1});
    zoneShape.setTrigger(true);
    auto& zoneLog = zone.addComponent<ContactLog>();
    SceneObject& ball = s.ball({0, 2});
    auto& ballLog = ball.addComponent<ContactLog>();
    s.steps(40);
    EXPECT_EQ(zoneLog.count('t', ball), 1);
    EXPECT_EQ(ballLog.count('t', zone), 1);
    EXPECT_EQ(zoneLog.count('b') + ballLog.count('b') + zoneLog.count('e'), 0);
    EXPECT_LT(ball.transform().position().y, -1.0f); // fell through
}

TEST(Contacts, ResizingATouchingColliderRaisesNoEndAndBegin) {
    PhysicsScene s;
    s.ground();
    SceneObject& box = s.box({0, 0.5f});
    auto& log = box.addComponent<ContactLog>();
    s.steps(10);
    ASSERT_EQ(log.count('b'), 1);
    box.transform().setLocalScale({1.5f, 1, 1});
    s.steps(5);
    box.getComponent<BoxCollider>()->setSize({2, 1});
    s.steps(5);
    EXPECT_EQ(log.count('b'), 1);
    EXPECT_EQ(log.count('e'), 0);
    // A real separation still ends the contact.
    body(box).setVelocity({0, 6});
    s.steps(5);
    EXPECT_EQ(log.count('e'), 1);
}

TEST(Contacts, OwnBodiesUnderACollisionGroupNeverMeet) {
    PhysicsScene s;
    s.ground();
    auto makePair = [&](const char* name, float x) {
        SceneObject& root = s.scene().createObject(name);
        root.addComponent<CollisionGroup>();
        SceneObject& a = s.box({x, 0.5f}, {1, 1}, 1, 0, "a");
        SceneObject& b = s.box({x + 0.5f, 0.8f}, {1, 1}, 1, 0, "b"); // overlapping a
        a.setParent(&root);
        b.setParent(&root);
        return std::pair{&a, &b};
    };
    auto [a1, b1] = makePair("fighter 1", 0);
    auto& logA = a1->addComponent<ContactLog>();
    auto& logB = b1->addComponent<ContactLog>();
    s.steps(30);
    EXPECT_EQ(logA.count('b', *b1), 0);
    EXPECT_EQ(logB.count('b', *a1), 0);
    // Another assembly's bodies are not in the group.
    auto [a2, b2] = makePair("fighter 2", 3);
    body(*a2).setVelocity({-20, 0});
    body(*b2).setVelocity({-20, 0});
    s.steps(20);
    int met =
        logA.count('b', *a2) + logA.count('b', *b2) + logB.count('b', *a2) + logB.count('b', *b2);
    EXPECT_GE(met, 1);
}
