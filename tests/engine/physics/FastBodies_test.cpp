// Fast bodies: a small bullet, solid or a trigger, never passes through a thin wall or a
// limb-sized body unnoticed, at any speed and angle; the continuous-collision switch; a
// jointed body held short of the ground.
#include "PhysicsTestScene.h"

#include "engine/physics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace physics_test;

namespace {

enum class Target { StaticWall, DynamicLimb };

struct Shot {
    SceneObject* bullet;
    SceneObject* target;
    ContactLog* bulletLog;
    ContactLog* targetLog;
    Vec2 dir;
};

// The target stands across the path, 3 units ahead, its thin side facing the bullet.
Shot fire(PhysicsScene& s, Target target, bool trigger, float speed, float degrees) {
    s.physics.setGravity({0, 0});
    s.physics.setWorldBounds({{-100, -100}, {100, 100}}); // a trigger bullet flies on
    const Vec2 dir = rotate({1, 0}, degrees);
    SceneObject& t = target == Target::StaticWall ? s.ground(dir * 3, {0.2f, 20}, 0, "wall")
                                                  : s.box(dir * 3, {0.15f, 0.5f}, 1, 0, "limb");
    t.transform().setRotation(degrees);
    SceneObject& b = s.ball({0, 0}, 0.05f, 0.1f, "bullet");
    b.getComponent<CircleCollider>()->setTrigger(trigger);
    body(b).setFastBody(true);
    body(b).setVelocity(dir * speed);
    return {&b, &t, &b.addComponent<ContactLog>(), &t.addComponent<ContactLog>(), dir};
}

// How far the bullet is past the target's middle, along the shot.
float past(const Shot& shot) {
    Vec2 d = shot.bullet->transform().position().xy() - shot.target->transform().position().xy();
    return dot(d, shot.dir);
}

TEST(FastBodies, BulletsNeverPassThroughThinWallsOrLimbsUnnoticed) {
    for (Target target : {Target::StaticWall, Target::DynamicLimb})
        for (bool trigger : {false, true})
            for (float speed : {50.0f, 100.0f, 200.0f, 400.0f})
                for (float degrees : {0.0f, 30.0f, -45.0f, 60.0f, 135.0f}) {
                    SCOPED_TRACE(::testing::Message()
                                 << (target == Target::StaticWall ? "wall" : "limb")
                                 << (trigger ? " trigger" : " solid") << " bullet at " << speed
                                 << " units/s, " << degrees << " degrees");
                    PhysicsScene s;
                    Shot shot = fire(s, target, trigger, speed, degrees);
                    for (int i = 0; i < 15; ++i) {
                        s.steps(1);
                        if (!trigger) {
                            ASSERT_LT(past(shot), 0) << "through at step " << i;
                        }
                    }
                    if (trigger) {
                        EXPECT_GT(past(shot), 1) << "a trigger bullet flies on";
                        EXPECT_EQ(shot.bulletLog->count('t'), 1);
                        EXPECT_EQ(shot.targetLog->count('t'), 1);
                    } else {
                        EXPECT_EQ(shot.bulletLog->count('b'), 1);
                    }
                }
}

TEST(FastBodies, SolidBulletsPassTriggersOnTheirWayWithAnEnter) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    SceneObject& zone = s.ground({2, 0}, {0.1f, 4}, 0, "zone");
    zone.getComponent<BoxCollider>()->setTrigger(true);
    auto& zoneLog = zone.addComponent<ContactLog>();
    s.ground({6, 0}, {0.2f, 4}, 0, "wall");
    SceneObject& b = s.ball({0, 0}, 0.05f, 0.1f, "bullet");
    body(b).setFastBody(true);
    body(b).setVelocity({400, 0});
    s.steps(10);
    EXPECT_EQ(zoneLog.count('t'), 1);
    EXPECT_LT(b.transform().position().x, 6.0f);
}

TEST(FastBodies, ContinuousModeSwitchesBetweenTheSweepBox2DAndNothing) {
    struct Row {
        ContinuousMode mode;
        bool stops;
    };
    for (Row row : {Row{ContinuousMode::Sweep, true}, Row{ContinuousMode::Box2DBullets, true},
                    Row{ContinuousMode::None, false}}) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        PhysicsScene s;
        s.physics.setContinuousMode(row.mode);
        EXPECT_EQ(s.physics.continuousMode(), row.mode);
        Shot shot = fire(s, Target::StaticWall, false, 400, 0);
        s.steps(10);
        EXPECT_EQ(past(shot) < 0, row.stops);
    }
}

// A foot hanging from a fixed hinge just above the ground, thrown down fast enough to be
// swept: the sweep holds it at the ground, but the hinge stops it before it gets there. It
// must not be given back its approach speed (growing by gravity every step: the foot would
// press its leg down ever harder); a free body held the same way still meets the ground at
// its own speed.
TEST(FastBodies, AJointedBodyItsJointsStopShortOfTheGroundGainsNoSpeed) {
    for (bool jointed : {true, false}) {
        SCOPED_TRACE(jointed ? "hinged foot" : "free foot");
        PhysicsScene s;
        s.ground();
        SceneObject& foot = s.box({0, 0.15f}, {0.4f, 0.1f}, 0.3f, 0, "foot");
        if (jointed)
            foot.addComponent<HingeJoint>().setAnchor({0, 0.85f}); // the hip, 1 above
        auto& log = foot.addComponent<ContactLog>();
        body(foot).setVelocity({0, -12});
        s.steps(1);
        if (!jointed) {
            // Held at the ground, then it lands there at the speed it came with.
            s.steps(1);
            ASSERT_NE(log.first('b'), nullptr);
            EXPECT_NEAR(-log.first('b')->relativeVelocity.y, 12.4f, 0.3f);
            continue;
        }
        float fastest = 0;
        for (int i = 0; i < 50; ++i) {
            s.steps(1);
            fastest = std::max(fastest, body(foot).velocity().magnitude());
        }
        EXPECT_LT(fastest, 1.0f);
        EXPECT_EQ(log.count('b'), 0) << "the hinge keeps it off the ground";
        EXPECT_NEAR(foot.transform().position().y, 0.15f, 0.02f);
    }
}

} // namespace
