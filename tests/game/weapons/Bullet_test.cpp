// Bullets: a flight's life (activation, the sampled velocity, the first contact only, the
// reset on switching off), the pushes and burst by side, the camera shake of a player's
// hit, damage through the effect zone in a real flight, the bounce off a reflecting
// surface, and the bullet-time zone.
#include "WeaponScene.h"

#include "game/combat/Hp.h"
#include "game/objects/Markers.h"
#include "game/weapons/slowBullet.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace weapons_test;

namespace {

// Fires a pooled bullet at a target and reads the outcome from the burst effects, the sound count,
// the slow motion request, the camera shake and the velocities of the bodies. A flight begins when
// the bullet object is switched on and is reset when it is switched off, so one object can serve
// many shots. Player shots use layer 15 and enemy shots layer 16. Most tests hand a made-up
// contact straight to onContactBegin to isolate one rule, while the damage test lets the physics
// find the hit. Each case builds a fresh scene, so no state carries over.
struct Shots : WeaponScene {
    game::bullet& b = pooledBullet();
    SceneObject& marker = scene().createObject("Trajectoire", &b.object());
    SceneObject& target = scene().createObject("Cible");
    RigidBody& targetBody = target.addComponent<RigidBody>();

    Shots() {
        // The marker starts hidden, so seeing it later proves that a flight switched it on.
        marker.setActive(false);
        b.trajectoire = marker;
        target.addComponent<SpriteRenderer>().color = {1, 0, 0, 1};
        target.transform().setPosition(Vec3{20, 0, 0});
        // Without gravity the target keeps its velocity until something pushes it, so a change can
        // be put down to the bullet.
        targetBody.setGravityScale(0);
        build();
    }
    RigidBody& body() { return *b.object().getComponent<RigidBody>(); }
    void fire(int layer, bool player, Vec2 velocity) {
        // The side must be set before the bullet is switched on, because the activation reads it
        // to decide whether to show the marker.
        b.joueurBullet = player;
        b.object().setLayer(layer);
        b.object().transform().setPosition(Vec3{0, 0, 0});
        b.object().setActive(true);
        body().setVelocity(velocity);
    }
};

} // namespace

TEST(Bullet, AFlightShowsTheMarkerOfEnemyShotsAndSamplesItsVelocity) {
    for (bool player : {false, true}) {
        Shots s;
        s.b.object().transform().setRotation(-90); // up axis toward +x
        s.fire(player ? 15 : 16, player, {0, 5});
        EXPECT_EQ(s.marker.activeSelf(), !player) << player;
        if (!player) {
            // The shot moves along y, yet the marker lies on x: it is placed along the bullet's up
            // axis and not along its velocity.
            EXPECT_NEAR(s.marker.transform().position().x, 25, 1e-3f) << "25 ahead, up axis";
        }
        EXPECT_EQ(s.b.Velocity, (Vec2{})) << "sampled 0.1 s later";
        // Five steps of 0.02 s make up the 0.1 s after which the velocity is sampled.
        s.step(5);
        EXPECT_NEAR(s.b.Velocity.y, 5, 1e-3f);
        s.b.object().setActive(false);
        EXPECT_FALSE(s.marker.activeSelf());
        // KnockbackEn is the latch for the first contact. Switching off arms it again, so the next
        // flight of the same pooled bullet can act.
        EXPECT_TRUE(s.b.KnockbackEn);
        EXPECT_EQ(s.b.Velocity, (Vec2{}));
    }
}

TEST(Bullet, OnlyTheFirstContactOfAFlightActs) {
    Shots s;
    s.fire(15, true, {30, 0});
    // Counted after firing, so a sound made by the launch itself would not be mistaken for an
    // impact.
    const std::size_t sounds = s.sounds();
    s.b.onContactBegin(contactWith(s.target, {30, 0}, {19.9f, 0}));
    EXPECT_FALSE(s.b.KnockbackEn);
    EXPECT_TRUE(s.effectAlly.activeSelf());
    // The push is an impulse of 50 along the shot, divided by the target's mass. The contact speed
    // of 30 gives only the direction.
    EXPECT_NEAR(s.targetBody.velocity().x, 50 / s.targetBody.mass(), 1e-2f)
        << "pushed along the shot, x 50";
    // The burst is switched off by hand so that a second one would be visible.
    s.effectAlly.setActive(false);
    const Vec2 v = s.targetBody.velocity();
    s.b.onContactBegin(contactWith(s.target, {30, 0}, {19.9f, 0}));
    EXPECT_FALSE(s.effectAlly.activeSelf()) << "no second burst";
    EXPECT_EQ(s.targetBody.velocity(), v) << "no second push";
    EXPECT_EQ(s.sounds(), sounds + 1) << "one impact sound, for the first contact";
}

TEST(Bullet, ContactsBySideLayerAndMirror) {
    struct Case {
        const char* what;
        int bulletLayer;
        int targetLayer;
        bool mirror;
        bool ally, ennemy;
        int slowTime;
        const char* clip; // nullptr: silent
    } cases[] = {
        {"player shot on scenery", 15, 0, false, true, false, 0, "clash1"},
        {"player shot on a mirror: no burst, 5 steps", 15, 0, true, false, false, 5, "clash1"},
        {"enemy shot on a mirror: nothing asked", 16, 0, true, false, false, 0, "clash1"},
        {"enemy shot on scenery", 16, 0, false, false, true, 0, "clash1"},
        {"enemy shot on another layer: silent", 16, 17, false, false, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        Shots s;
        s.target.setLayer(c.targetLayer);
        // The reflect component is what makes a target a mirror, whatever its layer.
        if (c.mirror)
            s.target.addComponent<game::reflect>();
        s.fire(c.bulletLayer, c.bulletLayer == 15, {30, 0});
        const std::size_t sounds = s.soundsOf("clash1");
        s.b.onContactBegin(contactWith(s.target, {30, 0}, {19.9f, 0}));
        EXPECT_EQ(s.effectAlly.activeSelf(), c.ally) << c.what;
        EXPECT_EQ(s.effectEnnemy.activeSelf(), c.ennemy) << c.what;
        EXPECT_EQ(s.slow->SlowTime, c.slowTime) << c.what;
        EXPECT_EQ(s.soundsOf("clash1"), sounds + (c.clip ? 1 : 0)) << c.what;
    }
}

TEST(Bullet, APlayersHitOnAFighterPushesItsCentresAndShakesTheCamera) {
    struct Case {
        float s2, shake;
    } cases[] = {{300, 3}, {600, 4}, {3000, 10}};
    // s2 is a squared speed, so the contact is given its root: about 24.5 for 600. The shake rises
    // with it, from 3 through 4 to 10.
    for (const Case& c : cases) {
        Shots s;
        Fighter f(s, "Ennemy", false, 20);
        auto& hp = f.tete->addComponent<game::Hp>();
        hp.CentreCorpsOpposant = *f.bout->getComponent<RigidBody>();
        hp.CentreCorpsOpposant2 = *f.corps->getComponent<RigidBody>();
        s.step();
        s.fire(15, true, {30, 0});
        s.step(6); // the velocity is sampled
        // The latch is armed again so that the contact handed in below counts as the first of the
        // flight.
        s.b.KnockbackEn = true;
        // The fighter's body may already be moving after the steps above, so the push is measured
        // as a difference.
        const Vec2 centre = hp.CentreCorpsOpposant->velocity();
        s.b.onContactBegin(contactWith(*f.tete, {std::sqrt(c.s2), 0}, {19.9f, 0}));
        const float pushed = hp.CentreCorpsOpposant->velocity().x - centre.x;
        EXPECT_NEAR(pushed, 100 / hp.CentreCorpsOpposant->mass(), 0.2f) << c.s2;
        EXPECT_FLOAT_EQ(s.cam->powerCheck, c.shake) << c.s2;
        EXPECT_FLOAT_EQ(s.cam->checkTime, 10);
        EXPECT_EQ(s.slow->SlowTime, 30);
    }
}

TEST(Bullet, AFlightIntoAFighterCostsTheDamageOfItsZone) {
    for (int damage : {15, 2}) {
        Shots s;
        Fighter f(s, "Ennemy", false, 6);
        s.step();
        const float before = f.life->MaxHp;
        // Switching off resets the bullet, so that fire() begins a new flight, this time with the
        // damage under test.
        s.b.object().setActive(false);
        s.b.object().getComponent<game::ColideResetJump>()->DamageNum = damage;
        s.fire(15, true, {0, 0});
        s.b.object().transform().setPosition(Vec3{2, 1.9f, 0}); // level with the head
        s.body().setVelocity({40, 0});
        // At 40 units a second the bullet can cover 16 units in these 20 steps. The life must drop
        // by the damage exactly once, however many steps the two bodies touch.
        s.step(20);
        EXPECT_FLOAT_EQ(f.life->MaxHp, before - damage);
        s.step(10); // gone 0.1 s after its hit
        EXPECT_FALSE(s.b.object().activeSelf());
    }
}

TEST(Bullet, AReflectionChangesSidesAndRestartsTheLife) {
    struct Case {
        const char* what;
        int layer;
        Vec2 v;
        int layerAfter;
    } cases[] = {
        {"enemy shot sent straight back", 16, {-30, 0}, 15},
        {"player shot turned loose", 15, {30, 0}, 16},
    };
    for (const Case& c : cases) {
        Shots s;
        s.target.addComponent<game::reflect>();
        s.fire(c.layer, c.layer == 15, c.v);
        auto& timer = *s.b.object().getComponent<game::DestroyInTime>();
        s.step(7);
        // The timer must have advanced, or finding it at 0 after the reflection would prove
        // nothing.
        ASSERT_GT(timer.time, 0);
        const Vec2 v = s.body().velocity();
        s.engine.random().setSeed(3);
        // A twin generator with the same seed predicts the random direction. It holds only while
        // the reflection draws x first and then y, with no other draw before them.
        Random expect(3);
        s.b.object().getComponent<game::DestroyOnHit>()->onContactBegin(
            contactWith(s.target, v, {20, 0}));
        EXPECT_EQ(s.b.object().layer(), c.layerAfter) << c.what;
        EXPECT_EQ(timer.time, 0) << c.what;
        EXPECT_TRUE(s.b.object().activeSelf()) << c.what;
        const Vec2 after = s.body().velocity();
        if (c.layer == 16) {
            // An enemy shot at -30 comes back at 51, 1.7 times as fast.
            EXPECT_NEAR(after.x, v.x * -1.7f, 1e-3f) << c.what;
            EXPECT_FALSE(s.marker.activeSelf()) << c.what;
        } else {
            const int a = expect.range(-10, 10), b = expect.range(-10, 10);
            const Vec2 dir = Vec2{float(a), float(b)}.normalized();
            // For a speed of 30, 900 / 20 is 45, which is held to the upper limit of 40.
            EXPECT_NEAR(after.magnitude(), std::clamp(v.sqrMagnitude() / 20, 20.0f, 40.0f), 1e-2f);
            EXPECT_NEAR(after.normalized().x, dir.x, 1e-3f) << c.what;
        }
        // The sprite flies along its up axis, so a heading of 0 degrees needs a rotation of -90.
        EXPECT_NEAR(s.b.object().transform().rotation(), angleOf(after) - 90, 1e-3f);
    }
}

TEST(Bullet, AnythingButABulletVanishesOnAMirror) {
    for (bool instant : {true, false}) {
        Shots s;
        s.target.addComponent<game::reflect>();
        auto& vanish = *s.b.object().getComponent<game::DestroyOnHit>();
        // With Bullet off, the mirror no longer turns the object back but ends it, at once or 0.1
        // s later depending on InstantDestroy.
        vanish.Bullet = false;
        vanish.InstantDestroy = instant;
        s.fire(15, true, {30, 0});
        vanish.onContactBegin(contactWith(s.target, {30, 0}));
        EXPECT_EQ(s.b.object().activeSelf(), !instant);
        s.step(5);
        EXPECT_FALSE(s.b.object().activeSelf()) << "0.1 s later";
    }
}

TEST(SlowBullet, ABulletInTheZoneGivesEveryFlyingBullet150MoreSteps) {
    struct Case {
        const char* what;
        bool holderAtStart;
        int cooldown;
        bool acts;
    } cases[] = {
        {"kick ready", true, 0, true},
        {"kick cooling down", true, 5, false},
        {"no holder when the zone started", false, 0, false},
    };
    for (const Case& c : cases) {
        WeaponScene s;
        WeaponScene::Holder h(s, "Perso", true, 0);
        game::arme& gun = s.weapon("Sablier", true);
        SceneObject& zoneObj = s.scene().createObject("Zone", &gun.object());
        // The zone stays off until the holder is settled, because it takes the weapon's holder
        // when it starts and ignores one set afterwards.
        zoneObj.setActive(false);
        auto& zone = zoneObj.addComponent<game::slowBullet>();
        game::bullet& a = s.pooledBullet("A");
        game::bullet& b = s.pooledBullet("B");
        game::bullet& idle = s.pooledBullet("C");
        s.build();
        if (c.holderAtStart)
            gun.Porteur = *h.pd;
        zoneObj.setActive(true);
        s.step(12);
        if (!c.holderAtStart)
            gun.Porteur = *h.pd; // too late
        // The zone's list includes bullets that are still switched off, so those fired later are
        // already known to it.
        ASSERT_EQ(zone.AllBullet.size(), 3u);
        a.object().setActive(true);
        b.object().setActive(true);
        s.step(5);
        auto* collider = a.object().getComponent<Collider>();
        h.pd->CooldownKick = c.cooldown;
        // Only the first bullet enters the zone, but the second must gain the time as well.
        zone.onTriggerEnter(*collider);
        // The life timer counts up by one a step and stands at 5 here. It is set to -150, not
        // lowered by 150, which would give -145. The idle bullet keeps its 0.
        for (game::bullet* x : {&a, &b})
            EXPECT_EQ(x->object().getComponent<game::DestroyInTime>()->time, c.acts ? -150 : 5)
                << c.what;
        EXPECT_EQ(idle.object().getComponent<game::DestroyInTime>()->time, 0) << c.what;
    }
}
