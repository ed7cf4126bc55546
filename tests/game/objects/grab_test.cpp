// Grab points: the catch and what it records, the hold (damping, rope, pull, spring, the
// drag of a movable point), each reason to let go with the fling along the steering, the
// 25-step guard, a second point, the camera's look-ahead, and a hanging enemy's aggression.
#include "CombatScene.h"

#include "engine/physics/DistanceJoint.h"
#include "engine/render/LineRenderer.h"
#include "game/ai/EnnemyDirection.h"
#include "game/objects/HeldEnemy.h"
#include "game/objects/grab.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

struct GrabScene : CombatScene {
    // A fighter whose second hand "main 2" is a body of its own, its controller knowing
    // its root.
    struct Hanger : Fighter {
        SceneObject* hand2 = nullptr;
        Hanger(GrabScene& s, const char* name, bool player, float x) : Fighter(s, name, player, x) {
            hand2 = &s.scene().createObject("main 2", bout);
            hand2->setLayer(player ? 9 : 12);
            hand2->transform().setLocalPosition({-0.5f, 0.3f, 0});
            hand2->addComponent<RigidBody>().setMass(0.2f);
            hand2->addComponent<CircleCollider>().setRadius(0.1f);
            pd->Perso = root;
            pd->ManaPoint = 2;
        }
        RigidBody& hand() { return *hand2->getComponent<RigidBody>(); }
        RigidBody& torso() { return *corps->getComponent<RigidBody>(); }
        Collider& collider(SceneObject& o) { return *o.getComponent<Collider>(); }
    };

    // Grab points stand well above the fighter, out of reach of their triggers until a case
    // hands them the touch.
    struct Point {
        SceneObject* obj = nullptr;
        game::grab* g = nullptr;
        DistanceJoint* joint = nullptr;
        LineRenderer* rope = nullptr;
    };

    Point point(const char* name, Vec2 at, bool movable = false) {
        Point p;
        p.obj = &scene().createObject(name);
        p.obj->transform().setPosition(Vec3{at, 0});
        auto& body = p.obj->addComponent<RigidBody>();
        body.setBodyType(movable ? BodyType::Dynamic : BodyType::Static);
        body.setGravityScale(0);
        body.setMass(20);
        p.obj->addComponent<CircleCollider>().setTrigger(true);
        p.joint = &p.obj->addComponent<DistanceJoint>();
        p.joint->setAutoConfigureDistance(false);
        p.joint->setDistance(1);
        p.joint->setMaxDistanceOnly(true);
        p.joint->setEnabled(false);
        p.rope = &p.obj->addComponent<LineRenderer>();
        p.rope->setEnabled(false);
        p.g = &p.obj->addComponent<game::grab>();
        p.g->JointStick = p.joint;
        p.g->Lien = p.rope;
        p.g->Bougable = movable;
        p.g->grab_Sound = ClipLibrary::builtIn().ref("pickup");
        return p;
    }
};

using Hanger = GrabScene::Hanger;

} // namespace

TEST(grab, CatchesTheSecondHandOfAFighterOnEitherSideAndRecordsIt) {
    struct Case {
        bool player;
        int layer;
        bool caught;
    } cases[] = {{true, 9, true}, {false, 12, true}, {true, 13, false}, {true, 0, false}};
    for (const Case& c : cases) {
        GrabScene s;
        Hanger f(s, "Perso", c.player, 0);
        auto p = s.point("Accroche", {0, 6});
        s.step(1);
        f.hand().setVelocity({3, -2});
        f.torso().setVelocity({1, 1});
        f.tete->setLayer(c.layer);
        const std::size_t sounds = s.sounds();
        p.g->onTriggerEnter(f.collider(*f.tete)); // the head enters: its parent is "bout"
        EXPECT_EQ(p.g->DejaGrab, c.caught) << c.layer;
        if (!c.caught) {
            EXPECT_FALSE(p.g->PlayerData);
            continue;
        }
        EXPECT_EQ(p.g->rbMain.get(), &f.hand());
        EXPECT_EQ(p.g->Corps.get(), &f.torso());
        EXPECT_EQ(p.g->PlayerData.get(), f.pd);
        EXPECT_EQ(p.g->life.get(), f.life);
        EXPECT_FLOAT_EQ(p.g->Maxlife, c.player ? 120 : 100);
        EXPECT_EQ(f.pd->CooldownKick, 3); // a short kick lock
        EXPECT_EQ(f.pd->grabObjectName.get(), p.obj);
        EXPECT_TRUE(p.joint->enabled());
        EXPECT_EQ(p.joint->connectedBody(), &f.hand());
        EXPECT_EQ(f.hand().velocity(), Vec2(0, 0));
        EXPECT_EQ(f.torso().velocity(), Vec2(0, 0));
        ASSERT_EQ(s.sounds(), sounds + 1);
        EXPECT_EQ(s.lastSound()->clip->name(), "pickup");
        // The camera at 0, 0 is 6 away: 1 / (1 - 36)^2.
        EXPECT_FLOAT_EQ(s.lastSound()->volume, 1.0f / 1225);
    }
}

TEST(grab, ACatchTopsTheManaUpToOneAndRedrawsThePlayersBar) {
    struct Case {
        bool player;
        float mana, after;
        const char* why;
    } cases[] = {
        {false, 0.4f, 1.0f, "an enemy gets 1"},
        {true, 0.4f, 1.2f, "the player gets 1, and the redraw is a regeneration tick too"},
        {true, 1.5f, 1.5f, "enough mana: left alone, no extra tick"},
    };
    for (const Case& c : cases) {
        GrabScene s;
        Hanger f(s, "Perso", c.player, 0);
        SceneObject& bar = s.scene().createObject("Mana");
        f.pd->ManaBar = bar;
        auto p = s.point("Accroche", {0, 6});
        s.step(1);
        f.pd->ManaPoint = c.mana;
        p.g->onTriggerEnter(f.collider(*f.corps));
        EXPECT_NEAR(f.pd->ManaPoint, c.after, 1e-6f) << c.why;
        if (c.player && c.mana < 1) {
            EXPECT_NEAR(bar.transform().localScale().x, c.after, 1e-6f) << c.why;
        }
    }
}

TEST(grab, HoldsWithDampingRopeAndASpringTowardThePoint) {
    GrabScene s;
    Hanger f(s, "Perso", true, 0);
    auto p = s.point("Accroche", {0, 6});
    p.g->DirectionRelache = {1, 0};
    p.g->speedRelache = 40; // a pull of 2 on the torso
    s.step(1);
    f.pd->doubleSautvide = true;
    p.g->onTriggerEnter(f.collider(*f.bout));
    const float before = sqrDistance(f.hand().position(), {0, 6});
    s.step(1);
    // The torso is also the second steering body, as in the fighter's rig: its 1000 is
    // overwritten by the torso's 100 in the same step.
    EXPECT_EQ(f.pd->rb2.get(), &f.torso());
    EXPECT_FLOAT_EQ(f.torso().linearDrag(), 100);
    EXPECT_FLOAT_EQ(f.hand().linearDrag(), 100);
    EXPECT_FALSE(f.pd->doubleSautvide);
    EXPECT_TRUE(p.rope->enabled());
    ASSERT_EQ(p.rope->points.size(), 2u);
    EXPECT_EQ(p.rope->points[0], p.obj->transform().position());
    EXPECT_LT(sqrDistance(f.hand().position(), {0, 6}), before); // pulled in
    for (int i = 0; i < 20; ++i)
        s.step(1);
    EXPECT_TRUE(p.g->DejaGrab);
    EXPECT_LE(std::sqrt(sqrDistance(f.hand().position(), {0, 6})), 1.01f); // on the rope
    // The rope's far end is where the hand was when the step began.
    EXPECT_NEAR(p.rope->points[1].y, f.hand().position().y, 0.2f);
}

TEST(grab, EachReasonToLetGoFlingsAlongTheSteeringAndStartsTheGuard) {
    struct Case {
        const char* why;
        int kickTime;
        float lifeLost;
        bool otherPoint;
        bool released, nameCleared;
    } cases[] = {
        {"a kick with 6 steps of force left", 6, 0, false, true, true},
        {"a kick at the end of its force phase holds on", 5, 0, false, false, false},
        {"any life lost", 0, 0.01f, false, true, true},
        {"another point holds the fighter: its name stays", 0, 0, true, true, false},
        {"nothing happens", 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        GrabScene s;
        Hanger f(s, "Perso", true, 0);
        f.torso().setLinearDrag(0.2f); // the rig's own drags
        f.hand().setLinearDrag(0.5f);
        auto p = s.point("Accroche", {0, 6});
        SceneObject& other = s.scene().createObject("Autre Accroche");
        s.step(1);
        p.g->onTriggerEnter(f.collider(*f.bout));
        s.step(2);
        ASSERT_TRUE(p.g->DejaGrab) << c.why;
        f.pd->direction = {0.6f, 0.8f}; // copied into direction2 on the controller's step
        f.pd->KickTime = c.kickTime;
        f.life->MaxHp -= c.lifeLost;
        if (c.otherPoint)
            f.pd->grabObjectName = other;
        f.torso().setVelocity({0, 0});
        s.step(1);
        EXPECT_EQ(!p.g->DejaGrab, c.released) << c.why;
        if (!c.released) {
            EXPECT_TRUE(p.joint->enabled()) << c.why;
            continue;
        }
        EXPECT_FALSE(p.joint->enabled()) << c.why;
        EXPECT_EQ(p.g->TimerReGrab, 25) << c.why;
        EXPECT_FALSE(p.rope->enabled()) << c.why;
        // Released bodies get back their own drag; a fighter another point holds keeps
        // that point's damping.
        EXPECT_FLOAT_EQ(f.torso().linearDrag(), c.otherPoint ? 100 : 0.2f) << c.why;
        EXPECT_FLOAT_EQ(f.hand().linearDrag(), c.otherPoint ? 100 : 0.5f) << c.why;
        EXPECT_EQ(f.pd->grabObjectName.get(), c.nameCleared ? nullptr : &other) << c.why;
        // The fling: an impulse of 50 along the steering on the torso of mass 1, then one
        // step of the torso's drag (the other point's 100 still damps it).
        const float damp = 1 + 0.02f * f.torso().linearDrag();
        EXPECT_NEAR(f.torso().velocity().x, 30 / damp, 0.05f) << c.why;
        EXPECT_NEAR(f.torso().velocity().y, 40 / damp, 0.05f) << c.why;
    }
}

TEST(grab, WithTheStickReleasedTheFighterSimplyDrops) {
    GrabScene s;
    Hanger f(s, "Perso", true, 0);
    auto p = s.point("Accroche", {0, 6});
    s.step(1);
    p.g->onTriggerEnter(f.collider(*f.bout));
    s.step(2);
    f.pd->direction = {0, 0};
    f.torso().setVelocity({0, 0});
    f.life->MaxHp -= 1;
    s.step(1);
    ASSERT_FALSE(p.g->DejaGrab);
    EXPECT_NEAR(f.torso().velocity().x, 0, 1e-3f);
    EXPECT_NEAR(f.torso().velocity().y, 0, 1e-3f);
}

TEST(grab, RefusesToCatchForTwentyFiveStepsThenSwitchesItselfOff) {
    GrabScene s;
    Hanger f(s, "Perso", false, 0);
    auto p = s.point("Accroche", {0, 6});
    s.step(1);
    p.g->onTriggerEnter(f.collider(*f.bout));
    s.step(1);
    f.pd->KickTime = 10;
    // Far from the point before the release, so only the touches handed over below reach
    // it: the hand, still swinging on the rope, would pass through the trigger on its way
    // out, and that refused catch would mark the point taken until its next step.
    f.root->transform().setPosition(Vec3{40, 0, 0});
    s.step(1); // let go
    f.pd->KickTime = 0;
    ASSERT_EQ(p.g->TimerReGrab, 25);
    for (int i = 1; i <= 25; ++i) {
        f.pd->CooldownKick = 0;
        f.pd->ManaPoint = 0;
        p.g->onTriggerEnter(f.collider(*f.tete));
        // Refused: nothing held, but the fighter is still recorded, locked and topped up.
        EXPECT_FALSE(p.joint->enabled()) << i;
        EXPECT_EQ(f.pd->CooldownKick, 3) << i;
        EXPECT_FLOAT_EQ(f.pd->ManaPoint, 1) << i;
        EXPECT_TRUE(f.pd->grabObjectName.get() == nullptr) << i;
        s.step(1);
        EXPECT_FALSE(p.g->DejaGrab) << i;
        EXPECT_EQ(p.g->TimerReGrab, 25 - i);
        EXPECT_EQ(p.g->enabled(), i < 25) << i;
    }
    // Free again: a catch switches the point back on and holds.
    p.g->onTriggerEnter(f.collider(*f.tete));
    EXPECT_TRUE(p.g->enabled());
    EXPECT_TRUE(p.g->DejaGrab);
    EXPECT_TRUE(p.joint->enabled());
    EXPECT_EQ(f.pd->grabObjectName.get(), p.obj);
}

TEST(grab, ASecondPointLeavesTheFighterToTheFirstAndWaits) {
    GrabScene s;
    Hanger f(s, "Perso", true, 0);
    auto a = s.point("Accroche A", {0, 6});
    auto b = s.point("Accroche B", {4, 6});
    s.step(1);
    a.g->onTriggerEnter(f.collider(*f.bout));
    s.step(1);
    f.pd->direction = {1, 0};
    b.g->onTriggerEnter(f.collider(*f.corps));
    EXPECT_TRUE(b.g->DejaGrab); // it catches for a moment...
    EXPECT_EQ(f.pd->grabObjectName.get(), a.obj);
    s.step(1); // ...and lets go on its next step, leaving the name to the first
    EXPECT_FALSE(b.g->DejaGrab);
    EXPECT_FALSE(b.joint->enabled());
    EXPECT_EQ(b.g->TimerReGrab, 25);
    EXPECT_EQ(f.pd->grabObjectName.get(), a.obj);
    EXPECT_TRUE(a.g->DejaGrab);
    s.step(30);
    EXPECT_TRUE(a.g->DejaGrab);
    EXPECT_TRUE(a.joint->enabled());
    EXPECT_FLOAT_EQ(f.torso().linearDrag(), 100); // still damped by the first
}

TEST(grab, TheCameraLooksFurtherWhileHangingUnlessAFirearmSetIt) {
    struct Case {
        float start, hanging, after;
    } cases[] = {{10, 15, 10}, {5, 15, 10}, {25, 25, 25}, {18, 18, 10}};
    for (const Case& c : cases) {
        GrabScene s;
        Hanger f(s, "Perso", true, 0);
        auto p = s.point("Accroche", {0, 6});
        s.step(1);
        s.cam->joystickRatio = c.start;
        p.g->onTriggerEnter(f.collider(*f.bout));
        EXPECT_FLOAT_EQ(s.cam->joystickRatio, c.hanging) << c.start;
        f.life->MaxHp -= 1;
        s.step(1);
        EXPECT_FLOAT_EQ(s.cam->joystickRatio, c.after) << c.start;
    }
}

TEST(grab, AMovablePointFollowsTheSteeringOfItsFighter) {
    GrabScene s;
    Hanger f(s, "Perso", true, 0);
    auto p = s.point("Accroche Mobile", {0, 6}, true);
    s.step(1);
    p.g->onTriggerEnter(f.collider(*f.bout));
    f.pd->direction = {1, 0};
    s.step(20);
    EXPECT_GT(p.obj->transform().position().x, 1);
    EXPECT_TRUE(p.g->DejaGrab);

    GrabScene fixed;
    Hanger g(fixed, "Perso", true, 0);
    auto q = fixed.point("Accroche", {0, 6});
    fixed.step(1);
    q.g->onTriggerEnter(g.collider(*g.bout));
    g.pd->direction = {1, 0};
    fixed.step(20);
    EXPECT_FLOAT_EQ(q.obj->transform().position().x, 0);
}

TEST(grab, AHangingEnemyTurnsAggressiveAndCalmsDownOnRelease) {
    struct Case {
        float chance, held, after;
        const char* why;
    } cases[] = {
        {0, 0.81f, 0, "a timid enemy attacks while hanging"},
        {0.05f, 0.81f, 0, "0.05 still counts as timid"},
        {0.3f, 0.3f, 0.3f, "an aggressive one keeps its own chance"},
    };
    for (const Case& c : cases) {
        GrabScene s;
        Hanger f(s, "Ennemy", false, 0);
        // The AI as the rig carries it: dormant without a controller to drive.
        auto& ai = f.bout->addComponent<game::EnnemyDirection>();
        ai.ChanceAttack = c.chance;
        ai.AttackRatio = 42;
        ai.IntState = 7;
        auto p = s.point("Accroche", {0, 6});
        s.step(1);
        p.g->onTriggerEnter(f.collider(*f.bout));
        s.step(1);
        EXPECT_FLOAT_EQ(ai.ChanceAttack, c.held) << c.why;
        EXPECT_EQ(ai.IntState, 42) << c.why;
        f.life->MaxHp -= 1;
        s.step(1);
        // Let go. (The hand swinging out through the trigger may be refused a catch in the
        // same step, which marks the point taken until its next step: the joint tells.)
        ASSERT_FALSE(p.joint->enabled()) << c.why;
        ASSERT_EQ(p.g->TimerReGrab, 25) << c.why;
        EXPECT_FLOAT_EQ(ai.ChanceAttack, c.after) << c.why;
        s.step(1);
        EXPECT_FALSE(p.g->DejaGrab) << c.why;
        EXPECT_FLOAT_EQ(ai.ChanceAttack, c.after) << c.why; // no hold stirs it again
    }
    // The player has no AI to stir, and the point does not look for one.
    GrabScene s;
    Hanger f(s, "Perso", true, 0);
    auto& ai = f.bout->addComponent<game::EnnemyDirection>();
    auto p = s.point("Accroche", {0, 6});
    s.step(1);
    p.g->onTriggerEnter(f.collider(*f.bout));
    s.step(3);
    EXPECT_FLOAT_EQ(ai.ChanceAttack, 0);
}

TEST(grab, LetsGoOfAFighterThatIsDestroyedWhileHanging) {
    GrabScene s;
    Hanger f(s, "Ennemy", false, 0);
    auto p = s.point("Accroche", {0, 6});
    s.step(1);
    p.g->onTriggerEnter(f.collider(*f.bout));
    s.step(2);
    s.scene().destroy(*f.root);
    s.step(1);
    EXPECT_FALSE(p.g->DejaGrab);
    EXPECT_FALSE(p.rope->enabled());
    EXPECT_EQ(p.g->TimerReGrab, 25);
    s.step(25);
    Hanger g(s, "Ennemy 2", false, 0);
    s.step(1);
    p.g->onTriggerEnter(g.collider(*g.bout));
    EXPECT_TRUE(p.g->DejaGrab); // free for the next one
}
