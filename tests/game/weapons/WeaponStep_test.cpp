// The held weapon's physics step: the pull along the aim and its stops, the hinge limits
// of the take, reload rhythm, a shot's damage and push by side, recoil on the holder, a
// pool with every bullet in flight, the empty click, the rotation freeze countdown, the
// swing trail and its woosh, the melee drive during a kick and the sprite side.
#include "WeaponScene.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace weapons_test;
using game::arme;

namespace {

// Puts a weapon into a fighter's hand before a case begins, so that a test only writes the inputs
// (aim, stun, trigger, spin), advances physics steps and reads back the weapon, the holder's
// bodies, the bullets or the sound history. Cases in a table each construct their own Held, so no
// velocity, countdown or ammunition carries over from one to the next. The base scene is complete
// before holder and a are initialised, which both need in order to create their objects in it.
struct Held : WeaponScene {
    Holder holder;
    arme& a;
    std::vector<game::bullet*> bullets;

    // The pool size is separate from the ammunition, which is 10 for every Held: a test picks a
    // small pool to run out of free bullets first, or a large one to run out of rounds first.
    Held(bool firearm, bool player = true, int pool = 3)
        : holder(*this, player ? "Perso" : "Ennemy", player, 0), a(weapon("Arme", firearm)) {
        for (int i = 0; i < pool; ++i)
            bullets.push_back(&pooledBullet());
        // Only the number of slots is set here; the bullets themselves are kept in the bullets
        // list so that a test can inspect them directly.
        a.BulletStock.resize(static_cast<std::size_t>(pool));
        a.munition = 10;
        a.ShootPower = 4;
        a.KnockbackPower = 0.5f;
        a.Damage = 5;
        build();
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // refused take is recorded as a failure while the case still runs on.
        EXPECT_TRUE(game::weaponHold::take(*holder.pd, a));
        a.SlowActive = player; // as the player's take does
        // The cases write the controller's aim and stun themselves.
        holder.pd->setEnabled(false);
    }
    RigidBody& body() { return *a.object().getComponent<RigidBody>(); }
    // Pooled bullets are created inactive, so an active one counts as being in flight.
    int flying() const {
        int n = 0;
        for (auto* b : bullets)
            n += b->object().activeSelf() ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(ArmeStep, PullAlongTheAimStopsWhenReleasedOrStunned) {
    struct Case {
        const char* what;
        Vec2 aim;
        float stun;
        bool pulled;
        Vec2 direction;
    } cases[] = {
        {"aiming right pulls right", {1, 0}, 0, true, {1, 0}},
        {"a stun of exactly 1 still steers", {1, 0}, 1, true, {1, 0}},
        {"stick released: last aim kept, no pull", {0, 0}, 0, false, {0, -1}},
        {"arm stunned: neither pull nor new aim", {1, 0}, 1.5f, false, {0, -1}},
    };
    for (const Case& c : cases) {
        Held s(false);
        s.holder.pd->direction2 = c.aim;
        s.holder.pd->stunBras = c.stun;
        // Taken before the step so that only the change made by the step is compared. The hand
        // weighs 0.1, so an aim of (1, 0) gives an impulse of -1/3 and a change of about -3.33 in
        // x.
        const Vec2 hand2 = s.holder.pd->mainSecondaire->velocity();
        s.step();
        EXPECT_EQ(s.a.direction, c.direction) << c.what;
        EXPECT_EQ(s.body().velocity().x > 0.01f, c.pulled) << c.what;
        // The second hand is pulled the opposite way by a third of the aim.
        const Vec2 dv = s.holder.pd->mainSecondaire->velocity() - hand2;
        const Vec2 expected = c.pulled ? c.aim * (-1.0f / 3 / 0.1f) : Vec2{};
        EXPECT_NEAR(dv.x, expected.x, 1e-3f) << c.what;
        // Holding the weapon is enough to keep this countdown at its held value, pulled or not.
        EXPECT_EQ(s.a.TimeStopDegat, arme::kHeldCountdown) << c.what;
    }
}

// The builder leaves the hinge disabled with limits of -70 and 70. The take has to enable it,
// connect it to the hand's body and copy the limits to the holder's LimitArme.
TEST(ArmeStep, TheTakeHangsItWithinItsOwnHingeLimits) {
    Held s(false);
    auto& hinge = *s.a.object().getComponent<HingeJoint>();
    EXPECT_TRUE(hinge.enabled());
    EXPECT_TRUE(hinge.useLimits());
    EXPECT_EQ(hinge.connectedBody(), s.holder.pd->rb.get());
    EXPECT_FLOAT_EQ(s.holder.pd->LimitArme.min, -70);
    EXPECT_FLOAT_EQ(s.holder.pd->LimitArme.max, 70);
    // Pulled hard up and down for a second each: the swing stops at the limits.
    s.a.speed = 200;
    // The three aims run on the same weapon without a reset, so each starts from the swing the
    // last one left. The checks allow 5 degrees beyond the limits for the joint solver's
    // overshoot.
    for (Vec2 aim : {Vec2{0, 1}, Vec2{0, -1}, Vec2{-1, 0}}) {
        s.holder.pd->direction2 = aim;
        for (int i = 0; i < 50; ++i) {
            s.step();
            EXPECT_GE(hinge.jointAngle(), -75.0f);
            EXPECT_LE(hinge.jointAngle(), 75.0f);
        }
    }
}

// With a reload of 12 the shots fall on steps 13, 26 and 39; with 0 there is one on each step
// until the 10 rounds are gone. The pool of 30 exceeds the ammunition, so a lack of free bullets
// cannot disturb the rhythm.
TEST(ArmeStep, ShotsComeReloadTimePlusOneStepsApart) {
    for (int reload : {0, 3, 12}) {
        Held s(true, true, 30);
        s.a.ReloadTime = reload;
        std::vector<int> shotSteps;
        for (int step = 1; step <= 40; ++step) {
            // A shot clears the request, so holding the trigger means setting it again before each
            // step.
            s.a.Shoot = true; // the trigger is held down
            const int before = s.a.munition;
            s.step();
            if (s.a.munition < before)
                shotSteps.push_back(step);
            if (s.a.munition == 0)
                break;
        }
        // Fatal, because the next line reads the first shot and the loop needs a second one to
        // compare any gap at all.
        ASSERT_GE(shotSteps.size(), 2u) << reload;
        EXPECT_EQ(shotSteps[0], reload + 1) << "the reload counts up from the take";
        for (std::size_t i = 1; i < shotSteps.size(); ++i)
            EXPECT_EQ(shotSteps[i] - shotSteps[i - 1], reload + 1) << reload;
    }
}

// With a reload of 5 the shot is due on step 6: after three steps the request is still pending and
// no round is spent, and three more steps fire it.
TEST(ArmeStep, ARequestDuringTheReloadWaitsForIt) {
    Held s(true);
    s.a.ReloadTime = 5;
    s.a.Shoot = true;
    s.step(3);
    EXPECT_TRUE(s.a.Shoot);
    EXPECT_EQ(s.a.munition, 10);
    s.step(3);
    EXPECT_FALSE(s.a.Shoot);
    EXPECT_EQ(s.a.munition, 9);
}

// Base damage is 5 and base push 4 on a bullet of mass 0.1. The player gets 15 and a speed of 40;
// the enemy gets 2, as the halving is in integers, and about 23.5.
TEST(ArmeStep, AShotsDamageAndPushDependOnTheSide) {
    struct Case {
        const char* what;
        bool player;
        bool heldOnSide; // false: on the free layer, as no take leaves it
        int damage;
        float speed;
        int layer;
    } cases[] = {
        {"player: damage x3, full push", true, true, 15, 4 / 0.1f, 15},
        {"enemy: damage / 2, push / 1.7", false, true, 2, 4 / 1.7f / 0.1f, 16},
        {"any other layer: neither", true, false, 7, 0, 0},
    };
    for (const Case& c : cases) {
        Held s(true, c.player);
        s.a.direction = {0.6f, 0.8f};
        // A marker that differs from both computed damages: if it is still 7 after the shot, the
        // weapon did not write the damage.
        s.bullets[0]->object().getComponent<game::ColideResetJump>()->DamageNum = 7;
        // Changing the layer after the take separates the two sources of side: damage, push and
        // bullet layer follow the weapon's layer, while joueurBullet still follows SlowActive.
        if (!c.heldOnSide)
            s.a.object().setLayer(17);
        s.a.Shoot = true;
        s.step();
        game::bullet& b = *s.bullets[0];
        ASSERT_TRUE(b.object().activeSelf()) << c.what;
        EXPECT_EQ(b.object().getComponent<game::ColideResetJump>()->DamageNum, c.damage) << c.what;
        EXPECT_EQ(b.object().layer(), c.layer) << c.what;
        EXPECT_EQ(b.joueurBullet, c.player) << "the holder's SlowActive, set by the player's take";
        const Vec2 v = b.object().getComponent<RigidBody>()->velocity();
        EXPECT_NEAR(v.magnitude(), c.speed, 0.05f) << c.what;
        // A bullet that was not pushed has zero velocity and so no direction to compare.
        if (c.speed > 0) {
            EXPECT_NEAR(v.normalized().x, 0.6f, 1e-3f) << c.what;
        }
        EXPECT_NEAR(b.object().transform().rotation(), angleOf({0.6f, 0.8f}) - 90, 1e-3f)
            << "its up axis along the shot";
    }
}

// The recoil impulse is the shot power 4 times the knockback 0.5, against the direction: 2 for a
// plain shot, 7 for a lifted one, divided by the body's mass. The lift begins strictly below -0.8,
// so exactly -0.8 stays plain.
TEST(ArmeStep, RecoilPushesTheHolderBackAndLiftsOnADownShot) {
    struct Case {
        const char* what;
        Vec2 direction;
        float factor;
    } cases[] = {
        {"level shot", {1, 0}, 1},
        {"never aimed: straight down, lifted", {0, -1}, 3.5f},
        {"exactly -0.8 down: plain", {0.6f, -0.8f}, 1},
        {"steeper than -0.8: lifted", {0.5f, -0.866f}, 3.5f},
    };
    for (const Case& c : cases) {
        Held s(true);
        // Written straight to the weapon: with no aim on the stick, the step keeps the last
        // direction instead of replacing it.
        s.a.direction = c.direction;
        RigidBody& rb2 = *s.holder.pd->rb2;
        rb2.setGravityScale(0); // the controller set the play scene's gravity
        const Vec2 before = rb2.velocity();
        s.a.Shoot = true;
        s.step();
        const Vec2 dv = rb2.velocity() - before;
        const Vec2 expected = c.direction * (-4 * 0.5f * c.factor / rb2.mass());
        EXPECT_NEAR(dv.x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(dv.y, expected.y, 1e-3f) << c.what;
    }
}

// Two shots put the whole pool in flight and the third finds no free bullet. It still costs a
// round, so 10 goes down to 7, but it launches nothing and makes no sound.
TEST(ArmeStep, EveryBulletInFlightSpendsTheShotSilently) {
    Held s(true, true, 2);
    s.a.ReloadTime = 0;
    for (int i = 0; i < 2; ++i) {
        s.a.Shoot = true;
        s.step();
    }
    ASSERT_EQ(s.flying(), 2);
    const std::size_t shots = s.soundsOf("shot1");
    s.a.Shoot = true;
    s.step();
    EXPECT_EQ(s.a.munition, 7) << "the ammunition is spent";
    EXPECT_EQ(s.a.Reload, 0) << "and so is the reload";
    EXPECT_FALSE(s.a.Shoot);
    EXPECT_EQ(s.flying(), 2);
    EXPECT_EQ(s.soundsOf("shot1"), shots) << "no shot sound";
}

// The click is audible below a squared distance of 1900, about 43.6 units from the origin. Its
// volume is 110 / d2 held between 0.1 and 1: roughly full at 5, 0.12 at 30, the floor of 0.1 at
// 42, and no click at 45.
TEST(ArmeStep, AnEmptyGunClicksNearbyAndIsThrownAtTheNextChance) {
    for (float x : {5.0f, 30.0f, 42.0f, 45.0f}) {
        Held s(true, false);
        s.a.munition = 0;
        s.a.chanceTrow = 20;
        s.holder.root->transform().setPosition(Vec3{x, 0, 0});
        s.step();
        // Measured from the weapon after a step rather than taken from x, since the weapon hangs
        // from the hand and does not sit exactly at the fighter's root.
        const float d2 = sqrDistance(s.a.object().transform().position().xy(), {0, 0});
        const std::size_t clicks = s.soundsOf("empty");
        s.a.Shoot = true;
        s.step();
        EXPECT_EQ(s.a.chanceTrow, 100) << x;
        EXPECT_FALSE(s.a.Shoot) << x;
        if (d2 < 1900) {
            ASSERT_EQ(s.soundsOf("empty"), clicks + 1) << x;
            EXPECT_NEAR(s.lastSound()->volume, std::clamp(110 / d2, 0.1f, 1.0f), 0.02f) << x;
        } else {
            EXPECT_EQ(s.soundsOf("empty"), clicks) << x;
        }
    }
}

// The contact sets the length of the freeze, 10 steps for a bullet and 20 for the untagged body.
// The count must stand still while the weapon is released, then run out on exactly the last held
// step.
TEST(ArmeStep, RotationFreezeCountsDownOnlyWhileHeld) {
    struct Case {
        const char* what;
        bool bullet;
        int steps;
    } cases[] = {{"struck by a bullet", true, 10}, {"blocked on an untagged body", false, 20}};
    for (const Case& c : cases) {
        Held s(false);
        s.a.BlockContact = true;
        s.a.Sound = true;
        s.body().setMass(3);
        SceneObject& other = s.scene().createObject("Autre");
        if (c.bullet)
            other.addComponent<game::bullet>();
        s.a.onContactBegin(contactWith(other, {1, 0}, {5, 0}));
        EXPECT_TRUE(s.body().freezeRotation()) << c.what;
        EXPECT_TRUE(s.a.stopRot) << c.what;
        EXPECT_EQ(s.a.rotationTime, c.steps) << c.what;
        // Released for a while: the countdown waits.
        s.a.Equiped = false;
        s.a.TimeStopDegat = 200;
        s.body().setVelocity({0, 5});
        s.step(3);
        EXPECT_EQ(s.a.rotationTime, c.steps) << c.what;
        s.a.Equiped = true;
        // Set again by hand, so that the final check shows the end of the countdown clearing it,
        // whatever happened to it during the release.
        s.body().setFreezeRotation(true);
        s.step(c.steps - 1);
        EXPECT_TRUE(s.a.stopRot) << c.what;
        // Moved off its normal value just before the last step, so that the restored mass can only
        // come from that step.
        s.body().setMass(3);
        s.step();
        EXPECT_FALSE(s.a.stopRot) << c.what;
        EXPECT_FALSE(s.body().freezeRotation()) << c.what;
        EXPECT_FLOAT_EQ(s.body().mass(), s.a.mass) << "mass restored";
    }
}

// The two spins lie on either side of the trail's threshold. At 600 the expected volume is 600 /
// 1000 / 1.5 = 0.4, with a tolerance for spin lost during the step.
TEST(ArmeStep, TheTrailLightsOnAFastSpinAndWooshesOnce) {
    struct Case {
        const char* what;
        float spin;
        bool trail, woosh;
    } cases[] = {{"slow swing", 400, false, false}, {"fast swing", 600, true, true}};
    for (const Case& c : cases) {
        Held s(false);
        SceneObject& trail = s.scene().createObject("Trail");
        trail.setActive(false);
        s.a.trailSword = trail;
        s.body().setAngularVelocity(c.spin);
        s.step();
        EXPECT_EQ(trail.activeSelf(), c.trail) << c.what;
        EXPECT_EQ(s.soundsOf("woosh1"), c.woosh ? 1u : 0u) << c.what;
        if (c.woosh) {
            EXPECT_NEAR(s.lastSound()->volume, 0.6f / 1.5f, 0.1f) << "|w| / 1000 / 1.5";
        }
        // The spin is renewed so that the second step is as fast as the first; the sound must then
        // stay away because the trail is already showing, not because the swing slowed.
        s.body().setAngularVelocity(c.spin);
        s.step();
        EXPECT_EQ(s.soundsOf("woosh1"), c.woosh ? 1u : 0u) << "no second woosh while it shows";
    }
}

TEST(ArmeStep, AMeleeWeaponIsDrivenAlongTheAimDuringAKick) {
    struct Case {
        const char* what;
        bool firearm;
        int kickTime;
        bool driven;
    } cases[] = {{"melee, kicking", false, 5, true},
                 {"melee, kick over", false, 0, false},
                 {"firearm, kicking", true, 5, false}};
    for (const Case& c : cases) {
        Held s(c.firearm);
        // With the ordinary pull at zero, any real movement comes from the kick drive: a
        // speedCharge of 10 over one 0.02 s step moves the weapon 0.2 units.
        s.a.speed = 0;
        s.a.speedCharge = 10;
        s.holder.pd->direction2 = {1, 0};
        s.holder.pd->KickTime = c.kickTime;
        const float x = s.body().position().x;
        s.step();
        const float moved = s.body().position().x - x;
        EXPECT_NEAR(moved, c.driven ? 10 * 0.02f : 0, 0.06f) << c.what;
    }
}

// Firearms and melee weapons mirror on different axes and for opposite sides: a firearm sets flipY
// when aiming right, a melee weapon sets flipX when aiming left.
TEST(ArmeStep, TheSpriteTurnsToTheAimingSide) {
    struct Case {
        bool firearm;
        float side;
        bool flipX, flipY;
    } cases[] = {{true, 1, false, true},
                 {true, -1, false, false},
                 {false, 1, false, false},
                 {false, -1, true, false},
                 {true, 0, true, true}};
    for (const Case& c : cases) {
        Held s(c.firearm);
        auto& sprite = *s.a.apparanceGun;
        // For a side of 0 both flips start true, so a step that wrote either of them to false
        // would show.
        sprite.flipX = sprite.flipY = c.side == 0; // at exactly 0 nothing changes
        s.holder.pd->direction2 = {c.side, 0};
        s.step();
        EXPECT_EQ(sprite.flipX, c.flipX) << c.firearm << " " << c.side;
        EXPECT_EQ(sprite.flipY, c.flipY) << c.firearm << " " << c.side;
    }
}
