// The kick hitbox: the push cases, the 0.6 s rest after a counted hit, footing reset, hit
// sound volume, the slow-motion feed, mana top-up, the hit burst, and the strong-kick
// camera step of mana-refilling fighters.
#include "CombatScene.h"

#include "engine/physics/PointEffector.h"
#include "game/combat/Hp.h"
#include "game/combat/ImpactEffect.h"
#include "game/combat/Kick.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

// One ready-made kick: a player fighter with the hitbox under its first foot, a target fighter and
// the hit effect. Members are initialised in the order they are declared, so kicker has to come
// before hitbox, which is created under kicker.pied1. Tests adjust the wired objects and then call
// touch, mostly once per scene, because a counted hit puts the kick to rest.
struct KickScene : CombatScene {
    Fighter kicker{*this, "Perso", true};
    Fighter target{*this, "Ennemy", false, 3};
    SceneObject& hitbox = scene().createObject("Kick1", kicker.pied1);
    game::Kick& kick = hitbox.addComponent<game::Kick>();
    SceneObject& effect = scene().createObject("Effect Ally");
    game::ImpactEffect& burst = effect.addComponent<game::ImpactEffect>();
    PointEffector& effector = effect.addComponent<PointEffector>();
    game::Hp* receiver = nullptr;

    // References are wired before build(), while DirFrappe and ManaPoint are set after it. Passing
    // false for slowActive makes a kicker that gets neither the mana top-up nor the strong-kick
    // camera step.
    explicit KickScene(bool slowActive = true) {
        hitbox.transform().setPosition(Vec3{1, 0.2f, 0});
        effect.setActive(false);
        // Starts above zero so that the 0 expected after a hit shows the kick cleared it.
        effector.forceMagnitude = 300;
        kick.Ally = true;
        kick.SlowActive = slowActive;
        kick.playerDir = *kicker.pd;
        kick.Pied = *kicker.pied1->getComponent<RigidBody>();
        kick.AutrePied = *kicker.pied2;
        kick.Coup1 = kick.Coup2 = kick.Coup3 = kick.Coup4 = ClipLibrary::builtIn().ref("hit1");
        receiver = &target.corps->addComponent<game::Hp>();
        receiver->UnitCharacteristique = *target.root;
        receiver->CentreCorpsOpposant = *target.bout->getComponent<RigidBody>();
        receiver->CentreCorpsOpposant2 = *target.corps->getComponent<RigidBody>();
        // The mass of 2 is the divisor in the velocity checks: an impulse of 90 reads as a
        // velocity of 45.
        for (SceneObject* o : {target.bout, target.corps})
            o->getComponent<RigidBody>()->setMass(2);
        build();
        kicker.pd->DirFrappe = {8, 0};
        kicker.pd->ManaPoint = 2;
    }
    // Hands a contact straight to the kick without a physics step, so velocities read right
    // afterwards hold only what the kick gave. s2 is the squared contact speed and its root goes
    // into the velocity: 100 becomes 10 along x.
    void touch(SceneObject& o, float s2, Vec2 point = {}) {
        kick.onContactBegin(contactWith(o, {std::sqrt(s2), 0}, point));
    }
    Vec2 v(SceneObject& o) { return o.getComponent<RigidBody>()->velocity(); }
};

} // namespace

TEST(Kick, FindsItsCameraControllerAndSideEffect) {
    KickScene s;
    EXPECT_EQ(s.kick.CamSys.get(), s.slow);
    EXPECT_EQ(s.kick.Cam2.get(), s.cam);
    EXPECT_EQ(s.kick.impactPower.get(), &s.effect) << "found although inactive";
    EXPECT_EQ(s.kick.source.get(), s.source);
    EXPECT_TRUE(s.kick.Sound);
}

// The strength is s2 / 3 + ShockValue, held between 20 and 50. The row with 90 and 5 gives 35,
// hence a velocity of 35 x 1.8 / 2 = 31.5; the last row reaches 1 + 100 = 101 and is cut to 50.
TEST(Kick, PushesABodyPartsCentreByTheClampedStrength) {
    struct Case {
        float s2, shock, strength;
    } cases[] = {
        {30, 0, 20},  // soft: raised to 20
        {90, 5, 35},  // 90 / 3 + 5
        {300, 0, 50}, // hard: capped at 50
        {3, 100, 50}, // the shock value alone can reach the cap
    };
    for (const Case& c : cases) {
        // Each row needs a fresh scene, since the rest after a counted hit would swallow the next
        // row's push.
        KickScene s;
        s.kick.ShockValue = c.shock;
        s.touch(*s.target.corps, c.s2);
        // Impulse along the normalised kick direction, F x 1.8, on each centre (mass 2).
        EXPECT_NEAR(s.v(*s.target.bout).x, c.strength * 1.8f / 2, 1e-3f) << c.s2;
        EXPECT_NEAR(s.v(*s.target.corps).x, c.strength * 1.8f / 2, 1e-3f) << c.s2;
        EXPECT_NEAR(s.v(*s.target.bout).y, 0, 1e-4f);
    }
}

TEST(Kick, WeaponsPropsAndScenery) {
    // A held weapon shoves its holder with 5 x F and stuns the holder's arm with F.
    {
        KickScene s;
        SceneObject& w = s.scene().createObject("Batte");
        w.addComponent<RigidBody>();
        auto& weapon = w.addComponent<game::arme>();
        s.build();
        weapon.Equiped = true;
        weapon.Porteur = *s.target.pd;
        // As a body part, 1000 would reach the cap of 50. Here the holder's velocity of 50 comes
        // from 20 x 5 / 2, and the weapon's own body stays still.
        s.touch(w, 1000);
        EXPECT_NEAR(s.v(*s.target.corps).x, 20 * 5 / 2.0f, 1e-3f) << "F is 20 for weapons";
        EXPECT_FLOAT_EQ(s.target.pd->stunBras, 20);
        EXPECT_EQ(s.v(w), (Vec2{0, 0}));
    }
    // A free weapon lying on the map does not move.
    {
        KickScene s;
        SceneObject& w = s.scene().createObject("Batte");
        w.addComponent<RigidBody>();
        w.addComponent<game::arme>();
        s.build();
        // Equiped and Porteur are left unset here, so there is no holder to shove; the target
        // fighter's arm must stay unstunned.
        s.touch(w, 1000);
        EXPECT_EQ(s.v(w), (Vec2{0, 0}));
        EXPECT_FLOAT_EQ(s.target.pd->stunBras, 0);
    }
    // A prop without a receiver: a tenth of F along hitbox -> contact point.
    {
        KickScene s;
        SceneObject& crate = s.scene().createObject("Caisse");
        crate.transform().setPosition(Vec3{1, 3, 0});
        crate.addComponent<RigidBody>();
        s.build();
        // The hitbox stands at (1, 0.2), so the line to the contact point is (0, 2). 300 / 3 is
        // cut to 50, and a tenth of that is the expected 5. A push along DirFrappe would show up
        // in x instead.
        s.touch(crate, 300, {1, 2.2f}); // straight up from the hitbox, kick points right
        EXPECT_NEAR(s.v(crate).x, 0, 1e-4f);
        EXPECT_NEAR(s.v(crate).y, 50.0f / 10, 1e-4f);
    }
    // Scenery without a body: no push, but the hit still counts.
    {
        KickScene s;
        SceneObject& wall = s.scene().createObject("Mur");
        s.build();
        // Starts false so that the check below passes only if the hit sets it.
        s.kicker.pd->control = false;
        s.touch(wall, 100);
        EXPECT_TRUE(s.kick.TimeHit);
        EXPECT_TRUE(s.kicker.pd->control) << "a kick that lands gives footing";
    }
}

TEST(Kick, KickAgainstKickShovesBothCentres) {
    KickScene s;
    s.target.pied1->setTag("pied");
    SceneObject& theirs = s.scene().createObject("Kick1", s.target.pied1);
    theirs.addComponent<game::Kick>();
    auto& footHp = s.target.pied1->addComponent<game::Hp>();
    footHp.CentreCorpsOpposant = *s.target.bout->getComponent<RigidBody>();
    footHp.CentreCorpsOpposant2 = *s.target.corps->getComponent<RigidBody>();
    s.build();
    // An ordinary body-part push at this speed would give 50 x 1.8 / 2 = 45. The expected 20 is an
    // impulse of 40 on mass 2, which tells this case from that one.
    s.touch(*s.target.pied1, 5000);
    EXPECT_NEAR(s.v(*s.target.bout).x, 40 / 2.0f, 1e-3f);
    EXPECT_NEAR(s.v(*s.target.corps).x, 40 / 2.0f, 1e-3f);
    EXPECT_TRUE(s.effect.activeSelf());
}

TEST(Kick, CountedHitResetsFootingBurstsAndFeedsTheSlowMotion) {
    KickScene s;
    auto& sprite = *s.target.corps->getComponent<SpriteRenderer>();
    sprite.color = {0.9f, 0.1f, 0.1f, 1};
    // Footing values are set to the opposite of what a hit should leave, so each check below
    // proves a write.
    s.kicker.foot1->haut = false;
    s.kicker.foot1->TimeControll = 30;
    s.kicker.foot2->TimeControll = 30;
    s.kicker.pd->control = false;
    s.kicker.pd->doubleSautvide = true;
    s.touch(*s.target.corps, 100);
    EXPECT_TRUE(s.kicker.foot1->haut);
    EXPECT_EQ(s.kicker.foot1->TimeControll, 0);
    EXPECT_EQ(s.kicker.foot2->TimeControll, 0);
    EXPECT_TRUE(s.kicker.pd->control);
    EXPECT_FALSE(s.kicker.pd->doubleSautvide);
    EXPECT_TRUE(s.effect.activeSelf());
    EXPECT_FLOAT_EQ(s.effector.forceMagnitude, 0);
    // The burst belongs at the hitbox, whose x is 1.
    EXPECT_NEAR(s.effect.transform().position().x, 1, 1e-5f);
    EXPECT_EQ(s.burst.direction, (Vec2{8, 0}));
    EXPECT_EQ(s.burst.colorPart, sprite.color);
    EXPECT_EQ(s.slow->SlowTime, 25);       // 100 x 100 / 400
    EXPECT_FLOAT_EQ(s.slow->SlowPower, 1); // 100 / 100

    // The time is s2 squared / 400, cut to a whole number and capped at 50; the power is s2 / 100,
    // capped at 8. For 63 the time is 3969 / 400 = 9.92, stored as 9, so rounding to nearest would
    // fail. For 1000 both caps apply.
    struct Case {
        float s2;
        int slowTime;
        float slowPower;
    } feeds[] = {{20, 1, 0.2f}, {63, 9, 0.63f}, {500, 50, 5}, {1000, 50, 8}};
    for (const Case& c : feeds) {
        KickScene k;
        k.touch(*k.target.corps, c.s2);
        EXPECT_EQ(k.slow->SlowTime, c.slowTime) << c.s2;
        EXPECT_NEAR(k.slow->SlowPower, c.slowPower, 1e-5f) << c.s2;
    }
}

// From 5 upwards the volume is s2 / 100 with a ceiling of 0.7, so 30 gives 0.3. Below 5 it is a
// flat 0.1, which is why 4.9 is louder than 5 and both sides of the step are listed.
TEST(Kick, HitVolumeStaysBetweenTheBounds) {
    struct Case {
        float s2, volume;
    } cases[] = {{2, 0.1f}, {4.9f, 0.1f}, {5, 0.05f}, {30, 0.3f}, {70, 0.7f}, {900, 0.7f}};
    for (const Case& c : cases) {
        KickScene s;
        const std::size_t before = s.sounds();
        s.touch(*s.target.corps, c.s2);
        ASSERT_EQ(s.sounds(), before + 1) << c.s2;
        EXPECT_NEAR(s.lastSound()->volume, c.volume, 1e-5f) << c.s2;
    }
}

TEST(Kick, RestsSixTenthsOfASecondAfterACountedHit) {
    KickScene s;
    s.touch(*s.target.corps, 100);
    const Vec2 pushed = s.v(*s.target.corps);
    const std::size_t sounds = s.sounds();
    // Cleared so that any feed from the second contact would show: 400 would otherwise bring it to
    // 50.
    s.slow->SlowTime = 0;
    s.kicker.pd->ManaPoint = 0.3f;
    s.step(20); // 0.4 s later: resting, the sound is ready again
    // Zeroed so that motion left from the first push cannot pass for a new one.
    s.target.corps->getComponent<RigidBody>()->setVelocity({0, 0});
    s.touch(*s.target.corps, 400);
    EXPECT_EQ(s.v(*s.target.corps), (Vec2{0, 0})) << "no push while resting";
    EXPECT_EQ(s.sounds(), sounds) << "no sound while resting";
    EXPECT_EQ(s.slow->SlowTime, 0) << "no slow-motion feed while resting";
    EXPECT_NEAR(s.kicker.pd->ManaPoint, 1.2f, 1e-5f) << "the mana top-up runs on every contact";
    EXPECT_GT(pushed.x, 0);
    // 20 + 9 steps of 0.02 s make 0.58 s, the last moment at which the kick must still rest.
    s.step(9); // 0.58 s after the first contact
    EXPECT_TRUE(s.kick.TimeHit);
    s.step(1); // 0.6 s: the first ResetCoup ends the rest, the second is still to come
    EXPECT_FALSE(s.kick.TimeHit);
    s.touch(*s.target.corps, 400);
    EXPECT_EQ(s.sounds(), sounds + 1);
    EXPECT_GT(s.v(*s.target.corps).x, 0);
}

TEST(Kick, ManaTopUpOnlyForRefillingFighters) {
    for (bool refills : {true, false}) {
        KickScene s(refills);
        s.kicker.pd->ManaPoint = 0.4f;
        s.touch(*s.target.corps, 100);
        // Raised to 1, then one regeneration tick (+0.2 from 1).
        EXPECT_NEAR(s.kicker.pd->ManaPoint, refills ? 1.2f : 0.4f, 1e-5f);
    }
}

// The strong-kick camera step reads the slow motion from before this hit's feed; read
// after it, a hit above 900 always finds 50 there and the step could never run.
TEST(Kick, StrongKickOfARefillingFighterZoomsShakesAndGivesMana) {
    struct Case {
        const char* what;
        bool refills;
        float s2;
        int slowBefore;
        float manaBefore;
        bool zoom;
        float manaAfter;
    } cases[] = {
        {"hard kick, no slow motion running", true, 1000, 0, 2, true, 2.3f},
        {"low mana is raised to 1", true, 1000, 0, 0.2f, true, 1},
        {"full mana stays", true, 1600, 0, 3, true, 3},
        {"s2 of exactly 900", true, 900, 0, 2, false, 2},
        {"slow motion still running", true, 1000, 1, 2, false, 2},
        {"not a refilling fighter", false, 1000, 0, 2, false, 2},
    };
    // Zooming needs a refilling fighter, s2 above 900 and no slow motion running beforehand. Mana
    // then goes from 2 to 2.3, while 0.2 ends at exactly 1, not at the 1.2 an ordinary hit leaves.
    for (const Case& c : cases) {
        KickScene s(c.refills);
        s.slow->SlowTime = c.slowBefore;
        s.kicker.pd->ManaPoint = c.manaBefore;
        // Set to true so that the false expected after a zooming kick is a real change.
        s.kicker.foot2->haut = true;
        s.touch(*s.target.corps, c.s2);
        EXPECT_EQ(s.cam->Zoom, c.zoom) << c.what;
        EXPECT_NEAR(s.kicker.pd->ManaPoint, c.manaAfter, 1e-5f) << c.what;
        // Every row has s2 of at least 900, and 900 x 900 / 400 = 2025 is already far beyond the
        // cap of 50.
        EXPECT_EQ(s.slow->SlowTime, 50) << c.what;
        if (c.zoom) {
            EXPECT_FLOAT_EQ(s.cam->actualZoom, 8) << c.what;
            // Unlike SlowPower this value is not capped at 8: 1000 gives 10 and 1600 gives 16.
            EXPECT_FLOAT_EQ(s.cam->powerCheck, c.s2 / 100) << c.what;
            EXPECT_FLOAT_EQ(s.cam->checkTime, 15) << c.what;
            // The strong kick takes away the footing that an ordinary counted hit gives, as the
            // else branch shows.
            EXPECT_FALSE(s.kicker.foot1->haut) << c.what;
            EXPECT_FALSE(s.kicker.foot2->haut) << c.what;
            EXPECT_FALSE(s.kicker.pd->control) << c.what;
        } else {
            EXPECT_TRUE(s.kicker.foot1->haut) << c.what;
            EXPECT_TRUE(s.kicker.pd->control) << c.what;
        }
    }
}
