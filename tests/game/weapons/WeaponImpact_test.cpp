// A weapon's contacts: the gate of 10 steps, every case of the contact section (ground,
// clash with a blade, a firearm or a bullet, other scenery, a fighter's body), the player's
// hard blows, and the hit burst with its side and exceptions.
#include "WeaponScene.h"

#include "game/combat/Hp.h"
#include "game/objects/Markers.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace weapons_test;
using game::arme;
using game::Hp;

namespace {

// Two fighters of opposite sides, each holding a blade, plus a neutral object to touch. The tests
// do not wait for real collisions: hit() builds a contact and hands it straight to the weapon's
// onContactBegin, so the speed and the point of each blow are exact. The weapon's state (Sound,
// Equiped, layer, TimeStopDegat) is adjusted before the hit and read back after it.
struct Impact : WeaponScene {
    Holder me;
    Holder them;
    arme& a;
    arme& theirs;
    SceneObject& touched;

    explicit Impact(bool player = true)
        : me(*this, player ? "Perso" : "Ennemy", player, 0), them(*this, "Autre", !player, 8),
          a(weapon("Epee", false)), theirs(weapon("Sabre", false, {8, 0})),
          touched(scene().createObject("Cible")) {
        // An unusual colour, so that a burst showing it can only have taken it from the touched
        // object.
        touched.addComponent<SpriteRenderer>().color = {0.1f, 0.9f, 0.2f, 1};
        // Kept away from the contact point, (1, 0) by default, so that a burst placed on the
        // object instead of the contact would be noticed.
        touched.transform().setPosition(Vec3{3, 0, 0});
        build();
        game::weaponHold::take(*me.pd, a);
        game::weaponHold::take(*them.pd, theirs);
        a.SlowActive = player;
        me.pd->setEnabled(false);
        them.pd->setEnabled(false);
        // A contact uses Sound up, so it has to be set again before each hit that should be heard.
        a.Sound = true;
        a.object().transform().setPosition(Vec3{0, 0, 0});
    }
    // The relative velocity is the root of s2 along x, so its squared length is s2: 300 gives
    // about 17.3 units per second.
    void hit(SceneObject& o, float s2, Vec2 at = {1, 0}) {
        a.onContactBegin(contactWith(o, {std::sqrt(s2), 0}, at));
    }
    RigidBody& body() { return *a.object().getComponent<RigidBody>(); }
};

} // namespace

TEST(ArmeImpact, OneContactInTenStepsIsHandled) {
    // Nine steps leave the gate closed by one step; ten open it.
    for (int gap : {9, 10}) {
        Impact s;
        s.touched.setTag("sol");
        s.hit(s.touched, 1);
        EXPECT_EQ(s.a.collisionTime, 10);
        // Burst and sound are both reset, so that whatever shows up after the wait comes from the
        // second contact alone.
        s.effectAlly.setActive(false);
        s.a.Sound = true;
        s.step(gap);
        const std::size_t sounds = s.sounds();
        s.hit(s.touched, 1);
        EXPECT_EQ(s.sounds() > sounds, gap == 10) << gap;
        EXPECT_EQ(s.effectAlly.activeSelf(), gap == 10) << "the gate keeps the burst out too";
    }
}

TEST(ArmeImpact, TheContactSectionByWhatWasTouched) {
    enum class What { Ground, Blade, Firearm, Bullet, Scenery, Fighter };
    struct Case {
        const char* what;
        What touched;
        bool held;
        const char* clip;
        // A released weapon's countdown is cut to 2 by a blade, scenery or a fighter, but the
        // ground leaves it alone.
        int countdown; // -1: unchanged
        // Divides the weapon's velocity: 20 turns the 4 set below into 0.2. A released weapon
        // meeting a blade keeps its speed, although its countdown is cut.
        float slowDown;
    } cases[] = {
        {"ground", What::Ground, false, "clash1", -1, 1},
        {"a held blade", What::Blade, true, "clash2", -1, 1},
        {"a released weapon against a blade", What::Blade, false, "clash2", 2, 1},
        {"a held firearm", What::Firearm, true, "clash2", -1, 1},
        {"a bullet", What::Bullet, true, "clash2", -1, 1},
        {"released, on scenery", What::Scenery, false, "clash2", 2, 20},
        {"released, on a fighter", What::Fighter, false, "hit1", 2, 20},
        {"held, on a fighter", What::Fighter, true, "hit1", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Impact s;
        SceneObject* o = &s.touched;
        Hp* receiver = nullptr;
        switch (c.touched) {
        case What::Ground:
            o->setTag("sol");
            break;
        case What::Blade:
            o = &s.theirs.object();
            break;
        case What::Firearm:
            o = &s.theirs.object();
            // Set after the other fighter took it as a blade, so only this flag separates the case
            // from the held blade one.
            s.theirs.rangeWeapon = true;
            break;
        case What::Bullet:
            o->addComponent<game::bullet>();
            break;
        case What::Scenery:
            o->setTag("mur");
            break;
        case What::Fighter:
            o = s.them.tete;
            o->setTag("corps");
            receiver = &o->addComponent<Hp>();
            // The receiver pushes these two bodies when struck; the test measures the first.
            receiver->CentreCorpsOpposant = *s.them.bout->getComponent<RigidBody>();
            receiver->CentreCorpsOpposant2 = *s.them.corps->getComponent<RigidBody>();
            break;
        }
        s.a.TimeStopDegat = 100;
        if (!c.held) {
            // The released state is set by hand, leaving out the throw or drop that
            // weaponHold::release would add to the body. Layer 15 is the player's released layer.
            s.a.Equiped = false;
            s.a.object().setLayer(15);
            // 50 and 100 differ from each other and from 2, so an unchanged countdown is
            // recognisable in either state.
            s.a.TimeStopDegat = 50;
        }
        s.body().setVelocity({0, 4});
        // The spin feeds the clash force: 200 / 10 = 20, times 300 / 10 = 30, gives 600.
        s.body().setAngularVelocity(200);
        s.them.pd->stunBras = 0;
        // Both velocities are read before the hit because the checks compare the change, not the
        // final value.
        const Vec2 myBody = s.me.pd->rb2->velocity();
        const Vec2 centre = s.them.bout->getComponent<RigidBody>()->velocity();
        const std::size_t clips = s.soundsOf(c.clip);
        s.hit(*o, 300, {1, 0});

        EXPECT_FALSE(s.a.Sound) << "used";
        EXPECT_EQ(s.soundsOf(c.clip), clips + 1);
        EXPECT_EQ(s.a.TimeStopDegat, c.countdown < 0 ? (c.held ? 100 : 50) : c.countdown);
        EXPECT_NEAR(s.body().velocity().y, 4 / c.slowDown, 1e-3f);
        // F = s2 / 10 x |w / 10| = 30 x 20 = 600 on a clash partner's holder.
        const bool weaponHit = c.touched == What::Blade || c.touched == What::Firearm;
        // The stun goes to the holder of the weapon that was struck, and a released blade deals it
        // just like a held one.
        EXPECT_FLOAT_EQ(s.them.pd->stunBras, weaponHit ? 600 : 0);
        const bool pushedBack = c.touched == What::Blade && c.held;
        EXPECT_NEAR((s.me.pd->rb2->velocity() - myBody).x, pushedBack ? -55 : 0, 1e-2f)
            << "only blade on blade throws this holder back";
        EXPECT_EQ(s.a.stopRot, c.touched == What::Bullet) << "a bullet locks the swing";
        if (c.touched == What::Bullet) {
            EXPECT_EQ(s.a.rotationTime, 10);
        }
        if (receiver) { // G = clamp(300, 30, 70); 2G on the first centre
            EXPECT_NEAR((s.them.bout->getComponent<RigidBody>()->velocity() - centre).x, 140,
                        1e-2f);
        }
        EXPECT_TRUE(s.effectAlly.activeSelf()) << "a player-side burst";
        EXPECT_FLOAT_EQ(s.effectAlly.getComponent<PointEffector>()->forceMagnitude,
                        s.a.KnockbackWeapon);
        // The burst object is moved to the contact point, not to the centre of either body.
        EXPECT_EQ(s.effectAlly.transform().position(), (Vec3{1, 0, 0}));
    }
}

TEST(ArmeImpact, WithoutItsSoundAContactOnlyBurstsAndGates) {
    Impact s;
    s.a.Sound = false;
    s.touched.setTag("mur");
    // The same state as the "released, on scenery" case above, which cut the countdown to 2 and
    // the speed to 0.2. With Sound off both stay at 50 and 4, so that flag guards these effects as
    // well as the clip.
    s.a.Equiped = false;
    s.a.object().setLayer(15);
    s.a.TimeStopDegat = 50;
    s.body().setVelocity({0, 4});
    const std::size_t sounds = s.sounds();
    s.hit(s.touched, 300);
    EXPECT_EQ(s.sounds(), sounds);
    EXPECT_EQ(s.a.TimeStopDegat, 50);
    EXPECT_NEAR(s.body().velocity().y, 4, 1e-3f);
    EXPECT_EQ(s.a.collisionTime, 10);
    EXPECT_TRUE(s.effectAlly.activeSelf());
}

TEST(ArmeImpact, BurstsShowTheHittersSideAndSkipFreeAndMirroredCases) {
    struct Case {
        const char* what;
        // The layer alone picks the burst's side: the player still holds this weapon in the layer
        // 16 case, yet the enemy burst appears.
        int layer;
        bool bullet, mirror, sprite;
        bool ally, ennemy;
    } cases[] = {
        {"held by the player", 13, false, false, true, true, false},
        {"thrown by an enemy", 16, false, false, true, false, true},
        {"lying free", 17, false, false, true, false, false},
        {"mirrored blade parries a bullet", 13, true, true, true, false, false},
        {"plain blade on a bullet", 13, true, false, true, true, false},
        {"nothing to take a colour from", 13, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Impact s;
        s.a.object().setLayer(c.layer);
        if (c.bullet)
            s.touched.addComponent<game::bullet>();
        // The reflect component matters together with the bullet: the plain blade case shows that
        // a bullet by itself does not suppress the burst.
        if (c.mirror)
            s.a.object().addComponent<game::reflect>();
        // The burst takes its colour from the touched object's sprite, and without one no burst is
        // shown.
        if (!c.sprite)
            s.scene().destroy(*s.touched.getComponent<SpriteRenderer>());
        s.hit(s.touched, 10, {2, 1});
        EXPECT_EQ(s.effectAlly.activeSelf(), c.ally) << c.what;
        EXPECT_EQ(s.effectEnnemy.activeSelf(), c.ennemy) << c.what;
        if (c.ally) {
            EXPECT_EQ(s.effectAlly.getComponent<game::ImpactEffect>()->colorPart,
                      (Color{0.1f, 0.9f, 0.2f, 1}))
                << c.what;
        }
    }
}

TEST(ArmeImpact, ThePlayersHardBlowZoomsShakesAndSlows) {
    struct Case {
        const char* what;
        bool player;
        // 1600 has no effect and 2000 has the full one, so the threshold lies between them or at
        // 1600 itself. The enemy's case repeats 2000 so that strength cannot be the reason nothing
        // happens.
        float s2;
        bool zoom;
        int slowTime;
        float slowPower, shake;
    } cases[] = {
        {"s2 1600: nothing", true, 1600, false, 0, 0, 0},
        {"s2 2000: clamped to the top", true, 2000, true, 15, 3, 15},
        {"an enemy's blow never", false, 2000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Impact s(c.player);
        SceneObject& part = *s.them.tete;
        // The tag marks the struck part as a fighter's body, as in the fighter cases of the
        // contact table.
        part.setTag("corps");
        s.body().setVelocity({6, 0}); // faster than 5
        s.hit(part, c.s2);
        EXPECT_EQ(s.cam->Zoom, c.zoom) << c.what;
        if (c.zoom) {
            EXPECT_FLOAT_EQ(s.cam->actualZoom, 9) << c.what;
        }
        EXPECT_EQ(s.slow->SlowTime, c.slowTime) << c.what;
        EXPECT_FLOAT_EQ(s.slow->SlowPower, c.slowPower) << c.what;
        EXPECT_FLOAT_EQ(s.cam->powerCheck, c.shake) << c.what;
    }
}
