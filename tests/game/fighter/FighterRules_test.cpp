// The controller's, feet's, balance's and legs' own rules on the real rig, one rule at a
// time: contacts are handed to the foot directly so each case is exact.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Sandbox;

namespace {

struct Rig {
    Sandbox s;
    SceneObject& bout = s.object("Perso/bout");
    game::PlayerDirection& pd = *bout.getComponent<game::PlayerDirection>();
    game::Pied& pied1 = *s.object("Perso/bout/Pied1").getComponent<game::Pied>();
    game::Pied& pied2 = *s.object("Perso/bout/Pied2").getComponent<game::Pied>();
    Rig() { s.run(50); }

    // A contact of foot 1 with an object of this tag, as the physics layer delivers it.
    void touch(const char* tag, game::Pied& foot) {
        SceneObject& other = s.scene().createObject(std::string("touched ") + tag);
        other.setTag(tag);
        Contact c;
        c.otherObject = &other;
        c.pointCount = 1;
        c.points[0] = foot.object().transform().position().xy();
        foot.onContactBegin(c);
    }
};

} // namespace

TEST(FighterRules, ManaRegenerationAndBar) {
    Rig r;
    struct Case {
        float before;
        bool armed;
        float after;
        Color color;
    } cases[] = {
        {0.5f, false, 0.6f, {1, 0, 0, 0.56f}},
        {0.5f, true, 0.58f, {1, 0, 0, 0.56f}},
        {1.0f, false, 1.2f, {0, 0.5f, 1, (3 - 1.2f) * 0.25f}},
        {2.0f, true, 2.18f, {0, 0.5f, 1, (3 - 2.18f) * 0.25f}},
        {2.95f, false, 3.15f, {0, 0, 0, 0}}, // over 3 once, then capped
        {3.15f, false, 3.0f, {0, 0, 0, 0}},
    };
    auto& barObject = r.s.scene().createObject("ManaBar");
    auto& bar = r.s.scene().createObject("ManaColor", &barObject).addComponent<SpriteRenderer>();
    r.pd.ManaBar = &barObject;
    r.pd.ManaColor = &bar;
    for (auto& c : cases) {
        r.pd.ManaPoint = c.before;
        r.pd.PosArme = c.armed;
        r.pd.recupState();
        EXPECT_NEAR(r.pd.ManaPoint, c.after, 1e-5) << c.before;
        EXPECT_TRUE(approxEqual(bar.color, c.color)) << c.before;
        EXPECT_NEAR(barObject.transform().localScale().x, c.after, 1e-5);
        EXPECT_FLOAT_EQ(barObject.transform().localScale().y, 0.55f);
    }
}

TEST(FighterRules, SteeringPostureAndArmStun) {
    Rig r;
    auto& hand = *r.pd.rb;
    // Upward without footing: the hand moves sideways only; with footing it rises.
    r.pd.control = false;
    r.s.input->setStick({0.6f, 0.8f});
    r.s.engine.runFrame(0.02f);
    EXPECT_FLOAT_EQ(r.pd.direction.y, 0);
    EXPECT_NEAR(r.pd.direction2.y, 0.8f, 1e-5);
    r.pd.control = true;
    r.s.engine.runFrame(0.02f);
    EXPECT_NEAR(r.pd.direction.y, 0.8f, 1e-5);

    // Exactly -0.8 does not crouch; below does, and releasing stands up.
    r.s.run(1, {0.6f, -0.8f});
    EXPECT_EQ(r.pd.state, 0);
    r.s.run(1, {0.5f, -0.86f});
    EXPECT_EQ(r.pd.state, 1);
    r.s.run(1, {});
    EXPECT_EQ(r.pd.state, 0);
    EXPECT_EQ(r.pd.direction, Vec2());

    // An arm stun of 40 leaves the hand unsteered for 11 steps (40 / 1.4^11 < 1).
    r.pd.stunBras = 40;
    int unsteered = 0;
    for (int i = 0; i < 20; ++i) {
        bool stunned = r.pd.stunBras > 1;
        r.s.run(1, {1, 0});
        unsteered += stunned;
    }
    EXPECT_EQ(unsteered, 11);
    (void)hand;
}

TEST(FighterRules, EnemyControllerLeavesTheWorldAlone) {
    Rig r;
    auto& enemy = *r.s.object("Ennemy/bout").getComponent<game::PlayerDirection>();
    EXPECT_FALSE(enemy.Joueur);
    EXPECT_FALSE(enemy.isInvoking("recupState"));
    EXPECT_TRUE(r.pd.isInvoking("recupState"));
    EXPECT_EQ(r.s.object("Ennemy/bout/Tete").layer(), 12);
    EXPECT_EQ(r.s.object("Ennemy/bout/Pied1/Kick1").layer(), 14);
    EXPECT_EQ(r.s.object("Perso/bout/Tete").layer(), 9);
    EXPECT_EQ(r.s.object("Perso/bout/Pied2/Kick2").layer(), 13);
    // The player's controller reset the counter; only the enemy's life counts it in.
    EXPECT_EQ(game::WorldVar::Ennemy, 1);
    // The world falls at the physics file's gravity, the one the fighter is tuned for.
    EXPECT_FLOAT_EQ(r.s.physics->gravity().y, -8);
    EXPECT_FLOAT_EQ(r.s.physics->gravity().x, 0);
}

TEST(FighterRules, LandingsGiveFootingAndLift) {
    struct Case {
        const char* tag;
        bool kickRunning;
        bool footing;
        float lift;
    } cases[] = {
        {"sol", false, true, 5.5f}, // lift above the foot's puissanceJump
        {"mur", false, true, 5.5f},
        {"arme", false, true, 1.0f}, // a weapon on the ground is a soft landing
        {"sol", true, false, 0},     // no footing during a kick
        {"rebond", false, true, 15},
        {"rebond", true, true, 15}, // the bounce pad throws even during a kick
        {"Untagged", false, false, 0},
    };
    for (auto& c : cases) {
        Rig r;
        r.pd.control = false;
        r.pied1.jump.y = 0;
        r.pied1.haut = false;
        r.pied1.TimeControll = 30;
        r.pied2.TimeControll = 30;
        if (c.kickRunning)
            r.pd.KickTime = 5;
        r.touch(c.tag, r.pied1);
        EXPECT_EQ(r.pd.control, c.footing) << c.tag << " kick " << c.kickRunning;
        EXPECT_EQ(r.pied1.haut, c.footing) << c.tag;
        const bool landing = c.footing && std::string(c.tag) != "rebond";
        const float expected = landing ? r.pied1.puissanceJump + c.lift : c.lift;
        EXPECT_FLOAT_EQ(r.pied1.jump.y, expected) << c.tag;
        if (c.footing) {
            EXPECT_EQ(r.pied2.TimeControll, 0) << "both feet restart their counters";
        }
    }
}

TEST(FighterRules, FootingIsLostOnThe41stStepInTheAir) {
    Rig r;
    SceneObject& root = r.s.object("Perso");
    root.transform().setPosition(Vec3{0, 40, 0}); // far above everything
    r.s.run(1);
    r.pied1.TimeControll = 0;
    r.pied2.TimeControll = 0;
    r.pd.control = true;
    r.s.run(40);
    EXPECT_TRUE(r.pd.control);
    r.s.run(1);
    EXPECT_FALSE(r.pd.control);
}

TEST(FighterRules, BalanceStunAndLegFootLimits) {
    Rig r;
    auto& balance = *r.pd.corpsScript1;
    balance.stun = 2.5f;
    r.s.run(2);
    EXPECT_FLOAT_EQ(balance.stun, 0.5f);
    r.s.run(1);
    EXPECT_FLOAT_EQ(balance.stun, 0.5f); // below 1: turning again, no more countdown

    auto& leg = *r.pd.jambe1;
    auto* foot = r.s.object("Perso/bout/Pied1").getComponent<HingeJoint>();
    r.s.run(1, {1, 0});
    EXPECT_FLOAT_EQ(foot->limits().min, 0);
    EXPECT_FLOAT_EQ(foot->limits().max, leg.LimitFixedAngle);
    r.s.run(1, {0.05f, 0}); // small x: limits stay
    EXPECT_FLOAT_EQ(foot->limits().max, leg.LimitFixedAngle);
    r.s.run(1, {});
    if (leg.state == 1) {
        EXPECT_FLOAT_EQ(foot->limits().min, -40);
        EXPECT_FLOAT_EQ(foot->limits().max, 0);
    } else {
        EXPECT_FLOAT_EQ(foot->limits().min, 0);
        EXPECT_FLOAT_EQ(foot->limits().max, 40);
    }
}
