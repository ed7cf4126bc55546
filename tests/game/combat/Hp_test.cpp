// Body-part hits: the damage formulas and strict stun thresholds for player and enemy
// parts (plain and heavy hits, bullets, kicking legs, bouncing props) and the camera focus.
#include "CombatScene.h"

#include "game/combat/Hp.h"
#include "game/combat/Markers.h"
#include "game/weapons/bullet.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

// What touches the part. Heavy adds the damPlus marker, Bullet the bullet component and
// HeavyBullet both; Ground and Prop sit on layer 0, and only Prop carries the bounce tag and a
// body.
enum class Other { Plain, Heavy, Bullet, HeavyBullet, Ground, Prop };
// None leaves the part without a kick object; Resting gives it one that is inactive, Kicking one
// that is active.
enum class Leg { None, Resting, Kicking };

// One fighter with the Hp component on a foot, and one object that touches it. Contacts are passed
// to the component by hand, so their speed is exact and no simulated collision is needed.
struct HitScene : CombatScene {
    Fighter fighter;
    SceneObject& kick = scene().createObject("Kick1", fighter.pied1);
    game::Hp* hp = nullptr;
    SceneObject& other = scene().createObject("Other");
    RigidBody* propBody = nullptr;

    HitScene(bool player, Leg leg, Other o, float ratio)
        : fighter(*this, player ? "Perso" : "Ennemy", player) {
        hp = &fighter.pied1->addComponent<game::Hp>();
        hp->UnitCharacteristique = *fighter.root;
        hp->RatioDegat = ratio;
        hp->joueur = player;
        hp->dirPlayer = *fighter.pd;
        hp->cameraFocus = *cam;
        kick.setActive(leg == Leg::Kicking);
        if (leg != Leg::None)
            hp->Kick = kick;
        other.setLayer(o == Other::Ground || o == Other::Prop ? 0 : 13);
        if (o == Other::Heavy || o == Other::HeavyBullet)
            other.addComponent<game::damPlus>();
        if (o == Other::Bullet || o == Other::HeavyBullet)
            other.addComponent<game::bullet>();
        if (o == Other::Prop) {
            other.setTag("rebond");
            // Placed off both axes, so that a kick's push away from the foot has an x and a y part
            // to check.
            other.transform().setPosition(Vec3{2, 1, 0});
            propBody = &other.addComponent<RigidBody>();
            propBody->setMass(2);
            other.addComponent<CircleCollider>();
        }
        // All references and markers are set before the build. The life is set after it, so that
        // player and enemy both start from 100 and loss() means the same for each.
        build();
        fighter.life->MaxHp = 100;
    }
    // The tables give the squared speed s2, the quantity that the damage formulas use, so its root
    // is passed as the velocity.
    void hit(float s2) { hp->onContactBegin(contactWith(other, {std::sqrt(s2), 0})); }
    float loss() const { return 100 - fighter.life->MaxHp; }
};

} // namespace

// With R the part's ratio, an enemy part loses s2 x R / 20 + 5 to a plain hit and s2 x R / 5 + 5
// to a heavy one: 151 x 2 / 20 + 5 = 20.1 and 451 / 5 + 5 = 95.2. A player part loses a flat 4 or
// 7. A stun needs s2 x R strictly above the limit: 250 for a plain hit on the player, 300 on an
// enemy, 450 for a heavy hit on either. Rows come in pairs, at the limit and just above it.
TEST(Hp, ContactsOffTheGroundLayer) {
    struct Case {
        const char* what;
        bool player;
        Leg leg;
        Other other;
        float s2, ratio;
        float loss;
        bool stun;
    } cases[] = {
        // Plain hits: a player part loses exactly 4, an enemy part at least 5.
        {"player plain slow", true, Leg::None, Other::Plain, 1, 1, 4, false},
        {"player plain fast", true, Leg::None, Other::Plain, 400, 0.5f, 4, false},
        {"player plain at 250", true, Leg::None, Other::Plain, 125, 2, 4, false},
        {"player plain above 250", true, Leg::None, Other::Plain, 126, 2, 4, true},
        {"enemy plain", false, Leg::None, Other::Plain, 100, 1, 10, false},
        {"enemy plain still", false, Leg::None, Other::Plain, 0, 1, 5, false},
        {"enemy plain at 300", false, Leg::None, Other::Plain, 150, 2, 20, false},
        {"enemy plain above 300", false, Leg::None, Other::Plain, 151, 2, 20.1f, true},
        // Heavy hits.
        {"player heavy", true, Leg::None, Other::Heavy, 100, 1, 7, false},
        {"player heavy at 450", true, Leg::None, Other::Heavy, 225, 2, 7, false},
        {"player heavy above 450", true, Leg::None, Other::Heavy, 226, 2, 7, true},
        {"enemy heavy", false, Leg::None, Other::Heavy, 100, 1, 25, false},
        {"enemy heavy above 450", false, Leg::None, Other::Heavy, 451, 1, 95.2f, true},
        // Bullets hurt here only with the heavy marker.
        {"player bullet", true, Leg::None, Other::Bullet, 400, 1, 0, false},
        {"enemy bullet", false, Leg::None, Other::Bullet, 400, 1, 0, false},
        {"enemy heavy bullet", false, Leg::None, Other::HeavyBullet, 100, 1, 25, false},
        // A leg that could kick but is not kicking: s2 x R / 20, no flat part, no stun.
        {"player resting leg", true, Leg::Resting, Other::Plain, 1000, 1, 50, false},
        {"enemy resting leg", false, Leg::Resting, Other::Heavy, 1000, 1, 50, false},
        {"resting leg and bullet", false, Leg::Resting, Other::Bullet, 200, 0.5f, 5, false},
        // A kicking leg takes nothing.
        {"kicking leg", false, Leg::Kicking, Other::Heavy, 5000, 1, 0, false},
        {"player kicking leg", true, Leg::Kicking, Other::Plain, 5000, 1, 0, false},
        // Ground and scenery that is not a bouncing prop.
        {"ground", false, Leg::None, Other::Ground, 5000, 1, 0, false},
    };
    for (const Case& c : cases) {
        HitScene s(c.player, c.leg, c.other, c.ratio);
        s.hit(c.s2);
        EXPECT_NEAR(s.loss(), c.loss, 1e-3f) << c.what;
        EXPECT_EQ(s.fighter.life->stun, c.stun) << c.what;
    }
}

// On the body layers used here (9, 12 and 17) a touch with s2 up to 81 is a mere bump, and 82
// already hurts. Layer 13 has no such floor: s2 = 1 costs an enemy 1 / 20 + 5 = 5.05.
TEST(Hp, BodiesThatBumpOrKeepTouchingAreNotNewHits) {
    struct Case {
        const char* what;
        bool player;
        int layer;           // of the other object
        float s2;            // squared contact speed of every touch
        int gap;             // steps between the end of one touch and the next begin
        float first, second; // loss of the first touch and of the second
    } cases[] = {
        {"player bumped by an enemy body", true, 12, 81, 100, 0, 0},
        {"player hit by an enemy body", true, 12, 82, 100, 4, 4},
        {"enemy bumped by the player's hand", false, 9, 81, 100, 0, 0},
        {"enemy hit by a loose body", false, 17, 100, 100, 10, 10},
        {"a hitting object has no bump speed", false, 13, 1, 100, 5.05f, 5.05f},
        {"touching again at once is the same touch", false, 9, 100, 1, 10, 0},
        {"touching again 50 steps later still is", false, 9, 100, 50, 10, 0},
        {"touching again 60 steps later is a new hit", false, 9, 100, 60, 10, 10},
    };
    for (const Case& c : cases) {
        HitScene s(c.player, Leg::None, Other::Plain, 1);
        // Replaces the layer 13 that the scene gives a plain object, before the first touch.
        s.other.setLayer(c.layer);
        s.hit(c.s2);
        EXPECT_NEAR(s.loss(), c.first, 1e-3f) << c.what;
        Contact end;
        end.otherObject = &s.other;
        // The wait before a touch counts as new runs from this end, not from the first contact: 50
        // steps are too few for a body, 60 are enough.
        s.hp->onContactEnd(end);
        s.step(c.gap);
        // The second touch is measured on its own, as the first may have cost life already.
        const float before = s.loss();
        s.hit(c.s2);
        EXPECT_NEAR(s.loss() - before, c.second, 1e-3f) << c.what;
    }
}

TEST(Hp, AHittingColliderCountsAgainSoonerThanABody) {
    // A kick hitbox rubbing a part within a kick is one hit; the next kick, a cooldown
    // (40 steps) later, is another.
    for (auto [gap, second] : {std::pair{5, 0.0f}, std::pair{40, 5.05f}}) {
        // The object keeps layer 13 here. After 40 steps its touch counts again, while a body on
        // layer 9 is still in the same touch after 50.
        HitScene s(false, Leg::None, Other::Plain, 1);
        s.other.transform().setPosition(Vec3{50, 50, 0}); // far from every body: no real contact
        auto& box = s.other.addComponent<CircleCollider>();
        s.build();
        Contact c = contactWith(s.other, {1, 0});
        // The begin and the end both name this collider, so the end closes the very touch that the
        // begin opened.
        c.collider = &box;
        s.hp->onContactBegin(c);
        EXPECT_NEAR(s.loss(), 5.05f, 1e-3f);
        Contact end;
        end.otherObject = &s.other;
        end.collider = &box;
        s.hp->onContactEnd(end);
        s.step(gap);
        s.hp->onContactBegin(c);
        EXPECT_NEAR(s.loss() - 5.05f, second, 1e-3f) << gap << " steps later";
    }
}

TEST(Hp, ABodyStillTouchingMakesNoNewHitThroughAnotherOfItsParts) {
    HitScene s(false, Leg::None, Other::Plain, 1);
    s.other.setLayer(9);
    SceneObject& hand = s.scene().createObject("Hand", &s.other);
    hand.setLayer(9);
    s.hit(100);
    EXPECT_NEAR(s.loss(), 10, 1e-3f);
    // The same fighter (the same root) touches with another part while the first touch lasts.
    s.hp->onContactBegin(contactWith(hand, {10, 0}));
    EXPECT_NEAR(s.loss(), 10, 1e-3f);
}

TEST(Hp, KickingLegFocusesTheCameraOnWhatItTouched) {
    HitScene s(true, Leg::Kicking, Other::Plain, 1);
    s.hit(100);
    EXPECT_TRUE(s.cam->TrowObject);
    // Touching an ordinary object holds the focus for 60; a thrown prop gets 50, as the last test
    // checks.
    EXPECT_EQ(s.cam->TrowObjecttime, 60);
    EXPECT_EQ(s.cam->JoueurmemoT.get(), &s.other);

    HitScene rest(true, Leg::None, Other::Plain, 1);
    rest.hit(100);
    EXPECT_FALSE(rest.cam->TrowObject) << "only kicking legs focus";
}

// A prop hurts only if its own squared speed is high enough (6 x 6 = 36 is not, 7 x 7 = 49 is) and
// the contact's s2 is above 25. The loss is then s2 x R / 10 + 5, so 26 with a ratio of 2 costs
// 10.2. A resting leg pays the same, flat part included, unlike with other objects.
TEST(Hp, BouncingProps) {
    struct Case {
        const char* what;
        bool player;
        Leg leg;
        float propSpeed, s2;
        bool hurt;
    } cases[] = {
        {"slow prop (P = 36)", false, Leg::None, 6, 400, false},
        {"fast prop, soft contact (s2 = 25)", false, Leg::None, 7, 25, false},
        {"fast prop, contact above 25", false, Leg::None, 7, 26, true},
        {"resting leg", false, Leg::Resting, 7, 100, true},
        {"player never", true, Leg::None, 20, 1000, false},
        {"kicking leg", false, Leg::Kicking, 20, 1000, false},
    };
    for (const Case& c : cases) {
        HitScene s(c.player, c.leg, Other::Prop, 2);
        s.propBody->setVelocity({0, c.propSpeed});
        s.hit(c.s2);
        EXPECT_NEAR(s.loss(), c.hurt ? c.s2 * 2 / 10 + 5 : 0, 1e-3f) << c.what;
    }
    // One chance in two of a stun, on a roll of 0.
    for (int roll : {0, 1}) {
        HitScene s(false, Leg::None, Other::Prop, 1);
        s.propBody->setVelocity({0, 7});
        // Seeded after the build and right before the hit, so that draws made during set-up cannot
        // shift the roll.
        s.engine.random().setSeed(seedRolling(0, 2, roll));
        s.hit(100);
        EXPECT_EQ(s.fighter.life->stun, roll == 0);
    }
}

TEST(Hp, KickingLegThrowsPropsAlongTheStickAndFocusesTheCamera) {
    HitScene s(false, Leg::Kicking, Other::Prop, 1);
    s.fighter.pd->direction2 = {0.6f, 0.8f};
    s.propBody->setVelocity({0, 9});
    // Taken before the hit, from the positions that the kick itself works with.
    const Vec3 d = s.other.transform().position() - s.fighter.pied1->transform().position();
    s.hit(400);
    // The stick counts 370, the offset from the foot 50 in x and 110 in y, and the sum is divided
    // by the prop's mass of 2. The stick alone gives (111, 148). The prop's earlier speed of 9 is
    // absent from the result: the throw replaces the velocity and does not add to it.
    const Vec2 expected = (Vec2{0.6f, 0.8f} * 370 + Vec2{d.x * 50, d.y * 110}) / 2;
    EXPECT_NEAR(s.propBody->velocity().x, expected.x, 1e-3f);
    EXPECT_NEAR(s.propBody->velocity().y, expected.y, 1e-3f);
    EXPECT_FLOAT_EQ(s.loss(), 0);
    EXPECT_EQ(s.cam->TrowObjecttime, 50);
    EXPECT_EQ(s.cam->JoueurmemoT.get(), &s.other);
}
