// The watchdog: a lost body (not a number, absurdly far or fast) or a torn joint is caught
// in the step it happens, its fighter goes back to its last sound pose, one log line names
// it, and a fighter that keeps breaking down is taken out of the simulation instead.
#include "PhysicsTestScene.h"
#include "RagdollFixture.h"

#include "engine/device/Log.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Watchdog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace engine;
using namespace physics_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct LogCapture {
    std::vector<std::string> lines;
    LogSink old;
    LogCapture() {
        old = setLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() {
        setLogSink(old);
        if (::testing::Test::HasFailure())
            for (auto& l : lines)
                std::printf("log: %s\n", l.c_str());
    }
};

bool sound(const ragdoll::Built& r) {
    for (const RigidBody* b : r.bodies) {
        Vec2 p = b->object().transform().position().xy(), v = b->velocity();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) ||
            !std::isfinite(v.y) || std::fabs(p.x) > 100 || std::fabs(p.y) > 100)
            return false;
    }
    return ragdoll::maxJointError(r) < 0.1f;
}

RigidBody& part(const ragdoll::Built& r, const char* name) {
    for (RigidBody* b : r.bodies)
        if (b->object().name() == name)
            return *b;
    throw std::runtime_error(name);
}

struct Standing : ::testing::Test {
    PhysicsScene s;
    ragdoll::Built fighter, neighbour;
    LogCapture log;
    void SetUp() override {
        s.ground({0, -0.5f}, {40, 1});
        fighter = ragdoll::build(s.scene(), {0, 0}, 9, "Perso");
        neighbour = ragdoll::build(s.scene(), {3, 0}, 12, "Ennemi");
        s.steps(20);
        ASSERT_TRUE(sound(fighter) && sound(neighbour));
    }
};

struct Case {
    const char* name;
    const char* part;
    const char* logged; // what the line says was wrong
    std::function<void(PhysicsScene&, RigidBody&)> breakIt;
};

const Case kCases[] = {
    {"NaNPosition", "Tete", "position that is not a number",
     [](PhysicsScene& s, RigidBody& b) {
         forceBodyStateForTest(s.physics, b, {kNaN, 2}, 0, {});
     }},
    {"InfiniteVelocity", "main 1", "velocity that is not a number",
     [](PhysicsScene& s, RigidBody& b) {
         forceBodyStateForTest(s.physics, b, b.position(), b.rotation(), {kInf, 0});
     }},
    {"FarAway", "Pied1", "far outside any world",
     [](PhysicsScene& s, RigidBody& b) {
         forceBodyStateForTest(s.physics, b, {3e5f, 0}, 0, {});
     }},
    {"AbsurdVelocity", "Corps 1", "absurd velocity",
     [](PhysicsScene& s, RigidBody& b) {
         forceBodyStateForTest(s.physics, b, b.position(), b.rotation(), {0, 1e9f});
     }},
    // A limb flung off the hinge that holds it, its numbers otherwise fine. (A teleport of
    // one limb is not enough: the hinge pulls it back within the step.)
    {"TornJoint", "shin L", "was torn",
     [](PhysicsScene& s, RigidBody& b) {
         forceBodyStateForTest(s.physics, b, b.position() + Vec2{1.5f, 0}, b.rotation(), {});
     }},
};

class WatchdogCase : public Standing, public ::testing::WithParamInterface<Case> {};

TEST_P(WatchdogCase, PutsTheFighterBackInItsLastSoundPoseAndSaysSoOnce) {
    const Case& c = GetParam();
    RigidBody& broken = part(fighter, c.part);
    const Vec2 before = broken.object().transform().position().xy();
    c.breakIt(s, broken);
    s.steps(1);

    EXPECT_TRUE(sound(fighter));
    EXPECT_TRUE(sound(neighbour));
    EXPECT_LT((broken.object().transform().position().xy() - before).magnitude(), 0.1f);
    EXPECT_FALSE(s.physics.hasBrokenDown(*fighter.root));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(std::string("'") + c.part + "'"), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("'Perso' was put back in its last sound pose"), std::string::npos)
        << log.lines[0];

    // And the game goes on: it stands, and nothing more is reported.
    s.steps(100);
    EXPECT_TRUE(sound(fighter));
    EXPECT_EQ(log.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, WatchdogCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Standing, AFighterThatKeepsBreakingDownIsTakenOutAndReported) {
    RigidBody& head = part(fighter, "Tete");
    for (int i = 0; i < physics_detail::Watchdog::kMaxRestores; ++i) {
        forceBodyStateForTest(s.physics, head, {kNaN, kNaN}, 0, {});
        s.steps(1);
        ASSERT_FALSE(s.physics.hasBrokenDown(*fighter.root)) << "restore " << i;
    }
    forceBodyStateForTest(s.physics, head, {kNaN, kNaN}, 0, {});
    s.steps(1);
    EXPECT_TRUE(s.physics.hasBrokenDown(*fighter.root));
    EXPECT_TRUE(s.physics.hasBrokenDown(head.object())); // a part answers for its fighter
    EXPECT_FALSE(s.physics.hasBrokenDown(*neighbour.root));
    ASSERT_EQ(log.lines.size(),
              static_cast<std::size_t>(physics_detail::Watchdog::kMaxRestores + 1));
    EXPECT_NE(log.lines.back().find("'Perso' was taken out of the simulation"), std::string::npos)
        << log.lines.back();

    // Out of the simulation where it was last drawn: finite, still, and harmless to the
    // fighter beside it; nothing more is written.
    const Vec2 frozen = head.object().transform().position().xy();
    s.steps(50);
    EXPECT_EQ(head.object().transform().position().xy().x, frozen.x);
    EXPECT_TRUE(std::isfinite(frozen.x) && std::isfinite(frozen.y));
    EXPECT_TRUE(sound(neighbour));
    EXPECT_EQ(log.lines.size(),
              static_cast<std::size_t>(physics_detail::Watchdog::kMaxRestores + 1));
}

TEST_F(Standing, RestoresFarApartInTimeAreEachForgiven) {
    RigidBody& head = part(fighter, "Tete");
    for (int i = 0; i < physics_detail::Watchdog::kMaxRestores + 2; ++i) {
        forceBodyStateForTest(s.physics, head, {kNaN, 0}, 0, {});
        s.steps(physics_detail::Watchdog::kRepeatSteps + 1);
    }
    EXPECT_FALSE(s.physics.hasBrokenDown(*fighter.root));
    EXPECT_TRUE(sound(fighter));
}

TEST(Watchdog, AJointMadeWithItsAnchorsApartIsClosingNotTorn) {
    PhysicsScene s;
    LogCapture log;
    SceneObject& a = s.box({0, 0}, {0.5f, 0.5f}, 1, 0, "a");
    SceneObject& b = s.box({3, 0}, {0.5f, 0.5f}, 1, 0, "b");
    auto& hinge = b.addComponent<HingeJoint>();
    hinge.setAutoConfigureConnectedAnchor(false);
    hinge.setConnectedBody(a.getComponent<RigidBody>());
    hinge.setAnchor({0, 0});
    hinge.setConnectedAnchor({0, 0}); // 3 units from where b's anchor is
    s.steps(30);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_LT((hinge.worldAnchor() - hinge.connectedWorldAnchor()).magnitude(), 0.1f);
}

// The watchdog keeps its joints from one step to the next while none is made or destroyed;
// joints made, remade or replaced later are watched as well as the first ones.
TEST_F(Standing, JointsMadeAfterTheFirstStepsAreWatchedAsTheFirstOnesAre) {
    // A fighter that arrives later tears its leg: caught and mended.
    ragdoll::Built late = ragdoll::build(s.scene(), {-3, 0}, 12, "Late");
    s.steps(20);
    RigidBody& shin = part(late, "shin L");
    forceBodyStateForTest(s.physics, shin, shin.position() + Vec2{1.5f, 0}, shin.rotation(), {});
    s.steps(1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("'Late' was put back"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(sound(late));

    // A hinge switched off and on again is made anew in Box2D, and still watched.
    HingeJoint& knee = *late.hinges[9];
    knee.setEnabled(false);
    s.steps(1);
    knee.setEnabled(true);
    s.steps(5);
    RigidBody& shinR = part(late, "shin R");
    forceBodyStateForTest(s.physics, shinR, shinR.position() + Vec2{1.5f, 0}, shinR.rotation(), {});
    s.steps(1);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("'shin R'"), std::string::npos) << log.lines[1];

    // A hinge destroyed and, in the same frame, one made that cannot close (a kinematic body
    // held 3 units from its world anchor), which Box2D places where the old one was: new,
    // not a whole joint torn.
    SceneObject& held = s.box({10, 3}, {0.5f, 0.5f}, 1, 0, "held");
    body(held).setBodyType(BodyType::Kinematic);
    s.steps(5);
    s.scene().destroy(*fighter.hinges[0]);
    auto& apart = held.addComponent<HingeJoint>();
    apart.setAutoConfigureConnectedAnchor(false);
    apart.setAnchor({0, 0});
    apart.setConnectedAnchor({13, 3});
    s.steps(30);
    EXPECT_EQ(log.lines.size(), 2u) << log.lines.back();
    EXPECT_NEAR((apart.worldAnchor() - apart.connectedWorldAnchor()).magnitude(), 3, 0.01f);
}

TEST(Watchdog, ALooseBodyGoesBackOrIsDestroyedWithoutASoundPose) {
    PhysicsScene s; // no static colliders: no world bounds to catch anything
    LogCapture log;
    SceneObject& crate = s.box({0, 2}, {0.5f, 0.5f}, 1, 0, "crate");
    s.steps(5);
    const Vec2 at = crate.transform().position().xy();
    forceBodyStateForTest(s.physics, *crate.getComponent<RigidBody>(), {kNaN, 0}, 0, {});
    s.steps(1);
    Vec2 now = crate.transform().position().xy();
    EXPECT_TRUE(std::isfinite(now.x));
    EXPECT_LT((now - at).magnitude(), 0.1f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("'crate' was put back"), std::string::npos) << log.lines[0];

    // Broken before it ever had a sound step: nothing to go back to.
    SceneObject& fresh = s.box({3, 2}, {0.5f, 0.5f}, 1, 0, "fresh");
    Handle<SceneObject> freshHandle(fresh);
    forceBodyStateForTest(s.physics, *fresh.getComponent<RigidBody>(), {0, 2}, 0, {kNaN, 0});
    s.steps(1);
    EXPECT_FALSE(freshHandle);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("'fresh' had a velocity that is not a number; it was destroyed"),
              std::string::npos)
        << log.lines[1];
}

// The order of the world's own passes (teleports, mends, removals) reaches Box2D and the
// log: it is the order the bodies were made in, never where the heap put their objects. An
// order by address made a level play out differently from one copy of the program to
// another.
TEST(Watchdog, BodiesAreTakenInTheOrderTheyWereMadeNotWhereTheirObjectsLie) {
    PhysicsScene s;
    s.ground();
    LogCapture log;
    // Six crates, their objects made first to last and their bodies last to first.
    constexpr int kCrates = 6;
    std::vector<SceneObject*> crates;
    for (int i = 0; i < kCrates; ++i)
        crates.push_back(&s.scene().createObject("crate " + std::to_string(i)));
    for (int i = kCrates - 1; i >= 0; --i) {
        crates[i]->transform().setPosition(Vec2{2.0f * static_cast<float>(i), 0.5f});
        crates[i]->addComponent<RigidBody>();
        crates[i]->addComponent<BoxCollider>();
    }
    s.steps(3);
    // All thrown out at once: each goes past the farthest coordinate in the next step.
    for (SceneObject* c : crates) {
        c->transform().setPosition(Vec2{1e5f, c->transform().position().y});
        c->getComponent<RigidBody>()->setVelocity({1e4f, 0});
    }
    s.steps(1);
    ASSERT_EQ(log.lines.size(), static_cast<std::size_t>(kCrates));
    for (int k = 0; k < kCrates; ++k)
        EXPECT_NE(log.lines[k].find("'crate " + std::to_string(kCrates - 1 - k) + "'"),
                  std::string::npos)
            << log.lines[k];
}

} // namespace
