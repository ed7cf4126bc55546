// The two shuttles: the leg, leg, pause cycle step by step, a leg of length 0, a shuttle
// left in state 0, legs in the object's own axes, and the solver-driven platform that
// carries what stands on it.
#include "CombatScene.h"

#include "engine/physics/BoxCollider.h"
#include "game/objects/MovibleObject.h"
#include "game/objects/MoviblePhysic.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

template <class S> S& shuttle(SceneObject& o, Vec2 leg1, int n1, Vec2 leg2, int n2, int pause) {
    auto& m = o.addComponent<S>();
    m.Moove1 = leg1;
    m.time1Max = n1;
    m.Moove2 = leg2;
    m.time2Max = n2;
    m.timePauseMax = pause;
    m.state = 1;
    return m;
}

// One cycle of 10 steps out, 10 back and a pause of 5, a tenth of a unit per step: x after
// the step, and the state the step leaves.
struct Row {
    int step;
    float x;
    int state;
    const char* why;
};
constexpr Row kCycle[] = {
    {1, 0.1f, 1, "first step of the first leg"},
    {9, 0.9f, 1, ""},
    {10, 1.0f, 2, "the tenth move ends the leg at once"},
    {11, 0.9f, 2, "turns back without a pause at the far end"},
    {20, 0.0f, 3, "back home, the pause begins"},
    {21, 0.0f, 3, "pause"},
    {24, 0.0f, 3, "pause"},
    {25, 0.0f, 1, "the fifth still step ends the pause"},
    {26, 0.1f, 1, "out again"},
    {35, 1.0f, 2, "the second cycle is the same"},
};

template <class S> void runCycle(CombatScene& s, SceneObject& o, S& m) {
    int done = 0;
    for (const Row& r : kCycle) {
        s.step(r.step - done);
        done = r.step;
        EXPECT_NEAR(o.transform().position().x, r.x, 1e-4f) << "step " << r.step << " " << r.why;
        EXPECT_NEAR(o.transform().position().y, 0, 1e-4f) << r.step;
        EXPECT_EQ(m.state, r.state) << "step " << r.step << " " << r.why;
    }
}

} // namespace

TEST(MovibleObject, RunsTheCycleStepByStep) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Plateforme");
    // 5 units per second is a tenth of a unit per step of 0.02 s.
    auto& m = shuttle<game::MovibleObject>(o, {5, 0}, 10, {-5, 0}, 10, 5);
    runCycle(s, o, m);
}

TEST(MoviblePhysic, RunsTheSameCycleThroughItsBody) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Plateforme");
    o.addComponent<RigidBody>().setBodyType(BodyType::Kinematic);
    o.addComponent<BoxCollider>().setSize({3, 0.4f});
    // A distance per step, without the step length.
    auto& m = shuttle<game::MoviblePhysic>(o, {0.1f, 0}, 10, {-0.1f, 0}, 10, 5);
    runCycle(s, o, m);
    EXPECT_EQ(m.objectMov.get(), o.getComponent<RigidBody>());
    // Between two steps the body is still: the move is lent for its step only.
    EXPECT_EQ(o.getComponent<RigidBody>()->velocity(), Vec2(0, 0));
}

TEST(MovibleObject, ShortLegsStillStepAndStateZeroStandsStill) {
    struct Case {
        int time1Max, startState;
        float xAfterOne;
        int stateAfterOne;
        const char* why;
    } cases[] = {
        {0, 1, 0.1f, 2, "a leg of 0 steps still moves once before it switches"},
        {1, 1, 0.1f, 2, "a leg of 1 step moves once"},
        {10, 0, 0, 0, "state 0 on the scene object: never moves"},
        {10, 7, 0, 7, "any other state: never moves"},
    };
    for (const Case& c : cases) {
        CombatScene s;
        SceneObject& o = s.scene().createObject("Plateforme");
        auto& m = shuttle<game::MovibleObject>(o, {5, 0}, c.time1Max, {-5, 0}, 10, 5);
        m.state = c.startState;
        s.step(1);
        EXPECT_NEAR(o.transform().position().x, c.xAfterOne, 1e-5f) << c.why;
        EXPECT_EQ(m.state, c.stateAfterOne) << c.why;
        s.step(30);
        if (c.startState != 1) {
            EXPECT_EQ(o.transform().position().x, 0) << c.why;
        }
    }
}

TEST(MovibleObject, LegsAreInTheObjectsOwnAxes) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Ascenseur");
    o.transform().setRotation(90);
    shuttle<game::MovibleObject>(o, {5, 0}, 10, {-5, 0}, 10, 5);
    s.step(10);
    EXPECT_NEAR(o.transform().position().x, 0, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 1, 1e-4f); // "right" points up once turned
}

TEST(MoviblePhysic, CarriesACrateStandingOnIt) {
    CombatScene s;
    s.physics->setGravity({0, -8});
    SceneObject& p = s.scene().createObject("Plateforme");
    p.addComponent<RigidBody>().setBodyType(BodyType::Kinematic);
    p.addComponent<BoxCollider>().setSize({4, 0.4f});
    p.getComponent<BoxCollider>()->setFriction(0.8f);
    // 1.5 units per second out and back, and a pause at home.
    auto& m = shuttle<game::MoviblePhysic>(p, {0.03f, 0}, 100, {-0.03f, 0}, 100, 25);
    SceneObject& crate = s.scene().createObject("Caisse");
    crate.transform().setPosition(Vec3{0, 0.7f, 0});
    crate.addComponent<RigidBody>().setMass(1);
    crate.addComponent<BoxCollider>().setSize({1, 1});
    crate.getComponent<BoxCollider>()->setFriction(0.8f);
    auto offset = [&] { return crate.transform().position().x - p.transform().position().x; };
    // Mid-leg the crate rides without slipping: it is carried, not left behind as it
    // would be by a platform teleported under it.
    s.step(40);
    const float mid = offset();
    s.step(50);
    EXPECT_NEAR(offset(), mid, 0.01f);
    EXPECT_NEAR(crate.transform().position().x - mid, 0.03f * 90, 0.01f);
    // The turn at the far end is abrupt and friction lets the crate slip a little; over a
    // whole cycle it never leaves the platform.
    for (int i = 90; i < 225 + 40; ++i) {
        s.step(1);
        ASSERT_LT(std::abs(offset()), 1.5f) << "step " << i << " state " << m.state;
        ASSERT_GT(crate.transform().position().y, 0.6f) << i;
    }
    EXPECT_NEAR(p.transform().position().x, 0.03f * 40, 1e-3f); // a full cycle later
}
