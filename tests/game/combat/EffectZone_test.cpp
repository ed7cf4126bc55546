// Effect zones: both paths (trigger and contact) with their once-rule, the two heal caps,
// player-only zones, kick refills, pick-up arming, grow twice and its reversal, mutation,
// paralyse once within 3 s, and breaking by a bullet.
#include "CombatScene.h"
#include "game/ai/EnnemyDirection.h"

#include "engine/physics/BoxCollider.h"
#include "game/combat/ColideResetJump.h"
#include "game/weapons/bullet.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

// The tests call the zone's callbacks themselves instead of moving bodies into it, so each entry
// or contact happens exactly when a test wants it. The members are created in declaration order:
// the object first, then its circle, then the zone component.
struct ZoneScene : CombatScene {
    Fighter player{*this, "Perso", true};
    Fighter enemy{*this, "Ennemy", false, 6};
    SceneObject& zoneObject = scene().createObject("Zone");
    CircleCollider& circle = zoneObject.addComponent<CircleCollider>();
    game::ColideResetJump& zone = zoneObject.addComponent<game::ColideResetJump>();

    ZoneScene() {
        // At a distance, a physics step cannot add a real overlap to the entries that the tests
        // make by hand.
        zoneObject.transform().setPosition(Vec3{20, 0, 0}); // away from both fighters
        circle.setTrigger(true);
    }
    Collider& part(Fighter& f) { return *f.tete->getComponent<Collider>(); }
    // The scene is built before the callback on every entry, also when the test has built it
    // already, so a test may call this several times in a row.
    void enter(Fighter& f) {
        build();
        zone.onTriggerEnter(part(f));
    }
    void touch(SceneObject& o) {
        build();
        zone.onContactBegin(contactWith(o, {1, 0}));
    }
    void cycle() { // deactivated and activated again
        zoneObject.setActive(false);
        zoneObject.setActive(true);
    }
};

} // namespace

TEST(EffectZone, DamageAndHealShareTheOnceCounterOnTheTriggerPath) {
    struct Case {
        bool once;
        // With the once rule the first entry takes 10 and uses up the shared counter, so neither
        // the heal nor the second entry does anything: 90. Without it both effects run on both
        // entries and give 110, which stays below the trigger heal cap of 120.
        float afterTwo; // life after two entries, from 100
    } cases[] = {{true, 90}, {false, 100 - 10 + 15 - 10 + 15}};
    for (const Case& c : cases) {
        ZoneScene s;
        s.zone.Damage = true;
        s.zone.DamageNum = 10;
        s.zone.Heal = true;
        s.zone.HealNum = 15;
        s.zone.Onecontact = c.once;
        // This entry only gets the scene built and running; the next two lines wipe its effects,
        // so the two entries that count start from a life of 100 and a clear counter.
        s.enter(s.player);
        s.player.life->MaxHp = 100;
        s.zone.contactNumber = 0;
        s.enter(s.player);
        s.enter(s.player);
        EXPECT_FLOAT_EQ(s.player.life->MaxHp, c.afterTwo) << c.once;
        if (c.once) {
            s.cycle(); // a new activation clears the counter
            EXPECT_EQ(s.zone.contactNumber, 0);
            s.enter(s.player);
            // The entry after the new activation takes another 10 from the 90 left, again without
            // the heal.
            EXPECT_FLOAT_EQ(s.player.life->MaxHp, 80);
        }
    }
}

TEST(EffectZone, ContactPathHurtsOnEveryContactWhateverTheOnceRule) {
    ZoneScene s;
    s.zone.Damage = true;
    s.zone.DamageNum = 5; // a bullet's damage, set by its weapon
    s.zone.Onecontact = true;
    // Three contacts at 5 each take 15 from the enemy's 100, though the once rule is set and would
    // stop a trigger after the first.
    for (int i = 0; i < 3; ++i)
        s.touch(*s.enemy.tete);
    EXPECT_FLOAT_EQ(s.enemy.life->MaxHp, 85);
}

TEST(EffectZone, HealCaps) {
    // The trigger heals up to 120 (110 + 30 is cut to 120) and the contact up to 75 (70 + 30 is
    // cut to 75). The contact cap applies to the result whatever the life was before, so a fighter
    // at 100 comes out with 75, less than it had.
    struct Case {
        bool trigger;
        float before, heal, after;
    } cases[] = {
        {true, 100, 15, 115}, {true, 110, 30, 120}, {true, 120, 30, 120},
        {false, 50, 20, 70},  {false, 70, 30, 75},  {false, 100, 10, 75}, // drops to 75
    };
    for (const Case& c : cases) {
        ZoneScene s;
        s.zone.Heal = true;
        s.zone.HealNum = static_cast<int>(c.heal);
        // Built first, so that start-up is over before the life under test is written.
        s.build();
        s.player.life->MaxHp = c.before;
        if (c.trigger)
            s.enter(s.player);
        else
            s.touch(*s.player.tete);
        EXPECT_FLOAT_EQ(s.player.life->MaxHp, c.after) << c.trigger << " " << c.before;
    }
}

TEST(EffectZone, HealSoundOnlyThroughTheTrigger) {
    ZoneScene s;
    s.zone.Heal = true;
    s.zone.HealNum = 1;
    s.zone.sound = true;
    s.zone.ImpactSound = ClipLibrary::builtIn().ref("heal");
    s.build();
    EXPECT_EQ(s.zone.source.get(), s.source) << "the camera's source when sound is on";
    // Counted after the build, so only the two heals can change it: the contact must leave the
    // count as it was and the trigger must add exactly one.
    const std::size_t before = s.sounds();
    s.touch(*s.player.tete);
    EXPECT_EQ(s.sounds(), before);
    s.enter(s.player);
    ASSERT_EQ(s.sounds(), before + 1);
    EXPECT_NEAR(s.lastSound()->volume, 0.3f, 1e-6f);
}

TEST(EffectZone, InstantDeathAndResetJumpOnBothPaths) {
    for (bool trigger : {true, false}) {
        ZoneScene s;
        s.zone.InstantDeath = true;
        s.zone.ResetJump = true;
        s.build();
        // Both values differ from what the zone writes, so the checks below can tell a reset from
        // a field that was left alone.
        s.player.pd->CooldownKick = 30;
        s.player.pd->doubleSautvide = true;
        if (trigger)
            s.enter(s.player);
        else
            s.touch(*s.player.tete);
        EXPECT_FLOAT_EQ(s.player.life->MaxHp, -1);
        EXPECT_EQ(s.player.pd->CooldownKick, 3);
        EXPECT_EQ(s.player.pd->doubleSautvide, !trigger) << "only the trigger clears it";
        // The zone only writes the life of -1; the fighter's own life check turns that into a
        // death when the next step runs.
        s.step(1);
        EXPECT_TRUE(s.player.life->death()) << "dies on the next physics step";
    }
}

TEST(EffectZone, PlayerOnlyZonesIgnoreEnemiesOnBothPaths) {
    // A hitter on layer 13 switches off either kind of zone, one on layer 14 only a zone that is
    // not player-only, and one on layer 16 does not switch off an ordinary zone.
    struct Case {
        bool playerOnly;
        int layer;
        bool deactivates;
    } hits[] = {{true, 13, true},
                {true, 14, false},
                {false, 14, true},
                {false, 13, true},
                {false, 16, false}};
    for (bool playerOnly : {true, false}) {
        ZoneScene s;
        s.zone.Damage = true;
        s.zone.DamageNum = 10;
        s.zone.JoueurOrioted = playerOnly;
        s.enter(s.enemy);
        s.touch(*s.enemy.tete);
        // One trigger entry and one contact at 10 each bring the enemy from 100 to 80, so a filter
        // missing on just one of the paths would show as 90.
        EXPECT_FLOAT_EQ(s.enemy.life->MaxHp, playerOnly ? 100 : 80);
        s.enter(s.player);
        s.touch(*s.player.tete);
        // The player starts with 120 and loses 10 on each path, whether the zone is player-only or
        // not.
        EXPECT_FLOAT_EQ(s.player.life->MaxHp, 100);
    }
    for (const Case& c : hits) {
        ZoneScene s;
        s.zone.Desactivate = true;
        s.zone.JoueurOrioted = c.playerOnly;
        SceneObject& hitter = s.scene().createObject("Kick1");
        hitter.setLayer(c.layer);
        s.touch(hitter);
        EXPECT_EQ(!s.zoneObject.activeSelf(), c.deactivates) << c.playerOnly << " " << c.layer;
    }
}

TEST(EffectZone, PickUpIsArmedOneSecondAfterItAppears) {
    ZoneScene s;
    s.zone.PowerUp = true;
    s.zone.Grow = true;
    // Switched off by hand, so that the circle being on later can only come from the zone's own
    // countdown: 50 steps of 0.02 s make the second, and after 49 it must still be off.
    s.circle.setEnabled(false);
    s.step(49);
    EXPECT_FALSE(s.circle.enabled());
    s.step(1);
    EXPECT_TRUE(s.circle.enabled());
    s.zone.Number = 2;
    s.zone.contactNumber = 4;
    // Deactivation disarms the pick-up and clears both counters, so one that is shown again starts
    // from nothing.
    s.zoneObject.setActive(false);
    EXPECT_FALSE(s.circle.enabled());
    EXPECT_EQ(s.zone.Number, 0);
    EXPECT_EQ(s.zone.contactNumber, 0);
}

TEST(EffectZone, TwoGrowPickUpsScaleTwiceAndEachReverses) {
    ZoneScene s;
    SceneObject& second = s.scene().createObject("Zone 2");
    second.addComponent<CircleCollider>().setTrigger(true);
    auto& zone2 = second.addComponent<game::ColideResetJump>();
    // Two separate zones are needed, because each one undoes its own growth on its own timer.
    for (auto* z : {&s.zone, &zone2}) {
        z->Grow = true;
        z->PowerUp = true;
    }
    s.build();
    const float head = s.player.tete->transform().lossyScale().x;
    const Vec3 headAt = s.player.tete->transform().position();
    s.enter(s.player);
    EXPECT_FALSE(s.zoneObject.activeSelf()) << "a grow pick-up goes away";
    // Switched off (which resets its count) before growing: every pick-up works.
    EXPECT_EQ(s.zone.Number, 1);
    // The head and the bout both come out at 1.5 times their size, so the factor is applied once
    // to each and does not pile up down the hierarchy.
    EXPECT_NEAR(s.player.tete->transform().lossyScale().x, head * 1.5f, 1e-4f);
    EXPECT_NEAR(s.player.bout->transform().lossyScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(s.player.tete->transform().position().y, headAt.y, 1e-4f) << "bodies stay put";
    s.step(250); // 5 s
    // Called directly, because enter() only reaches the first zone. The growths multiply: 1.5 x
    // 1.5 = 2.25.
    zone2.onTriggerEnter(s.part(s.player));
    EXPECT_NEAR(s.player.tete->transform().lossyScale().x, head * 2.25f, 1e-4f);
    // Each reversal divides by its own 1.5 only: 2.25 falls to 1.5 at 10 s and to 1 at 15 s. The
    // timers go on although the first pick-up has been switched off.
    s.step(250); // 10 s after the first
    EXPECT_NEAR(s.player.tete->transform().lossyScale().x, head * 1.5f, 1e-3f);
    s.step(250); // 10 s after the second
    EXPECT_NEAR(s.player.tete->transform().lossyScale().x, head, 1e-3f);
    EXPECT_NEAR(s.player.corps->transform().lossyScale().x, 1, 1e-3f);
}

TEST(EffectZone, GrowZoneThatIsNotAPickUpGrowsOnlyTheFirstFighterOnce) {
    ZoneScene s;
    s.zone.Grow = true;
    s.enter(s.player);
    // Whatever state the first entry left the zone in, it is active for the next two, and its
    // count must go on from 1.
    s.zoneObject.setActive(true);
    s.enter(s.enemy);
    s.enter(s.player);
    EXPECT_NEAR(s.player.tete->transform().lossyScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(s.enemy.tete->transform().lossyScale().x, 1, 1e-4f);
    // Every entry is counted, but only the one that finds the count at its start makes a fighter
    // grow; the player's second entry leaves it at 1.5, not 2.25.
    EXPECT_EQ(s.zone.Number, 3);
}

TEST(EffectZone, MutationTurnsAnEnemyIntoAGiantButOnlyRescalesThePlayer) {
    for (bool player : {false, true}) {
        ZoneScene s;
        s.zone.mutation = true;
        Fighter& f = player ? s.player : s.enemy;
        // The player gets the AI component as well, so that the test can check that its values
        // stay untouched.
        auto& ai = f.bout->addComponent<game::EnnemyDirection>();
        s.build();
        // Read after the build, as start-up may set these values; the checks compare against them.
        const float life = f.life->MaxHp;
        const float chance = ai.ChanceAttack;
        const int cooldown = ai.ReposFactor;
        s.enter(f);
        EXPECT_FALSE(s.zoneObject.activeSelf()) << "the field is used up";
        EXPECT_FLOAT_EQ(f.life->MaxHp, player ? life : life + 300);
        EXPECT_FLOAT_EQ(ai.ChanceAttack, player ? chance : 1);
        EXPECT_EQ(ai.ReposFactor, player ? cooldown : 75);
        EXPECT_EQ(ai.BigUnit, !player);
        std::vector<RigidBody*> bodies;
        f.root->getComponentsInChildren(bodies, true);
        for (auto* b : bodies) {
            // Each body may get a size of its own, so only the range of 0.8 to 2 is checked, with
            // a small margin for rounding.
            const float k = b->object().transform().lossyScale().x;
            EXPECT_GE(k, 0.8f - 1e-4f);
            EXPECT_LE(k, 2 + 1e-4f);
        }
        // Sprites count as green when they have no red or blue and at least 0.7 of green. One is
        // enough, but each one found must be fully opaque.
        int green = 0;
        std::vector<SpriteRenderer*> sprites;
        f.root->getComponentsInChildren(sprites, true);
        for (auto* sp : sprites)
            if (sp->color.r == 0 && sp->color.b == 0 && sp->color.g >= 0.7f) {
                EXPECT_FLOAT_EQ(sp->color.a, 1);
                ++green;
            }
        EXPECT_GE(green, 1);
        // The field switched itself off, so it is put back before the second entry; another 300 of
        // life would show that the enemy had mutated again.
        s.zoneObject.setActive(true);
        const float mutated = f.life->MaxHp;
        s.enter(f);
        EXPECT_FLOAT_EQ(f.life->MaxHp, mutated) << "mutates once";
    }
}

TEST(EffectZone, ParalyseOnceWithinThreeSeconds) {
    ZoneScene s;
    s.zone.Paralyse = true;
    s.build();
    std::vector<RigidBody*> bodies;
    s.enemy.root->getComponentsInChildren(bodies, true);
    // All bodies are set moving first, so the zero velocity checked below must come from the zone.
    for (auto* b : bodies)
        b->setVelocity({2, 1});
    const std::size_t sounds = s.sounds();
    s.enter(s.enemy);
    EXPECT_FLOAT_EQ(s.enemy.pd->ManaPoint, 0.5f);
    for (auto* b : bodies) {
        EXPECT_TRUE(b->freezeRotation());
        EXPECT_EQ(b->velocity(), (Vec2{0, 0}));
    }
    EXPECT_EQ(s.sounds(), sounds + 1);
    // Moved away from 0.5, so that a second paralysis within the 3 s would show by writing it
    // back.
    s.enemy.pd->ManaPoint = 2;
    s.step(50);
    s.enter(s.enemy); // 1 s later: nothing more
    EXPECT_FLOAT_EQ(s.enemy.pd->ManaPoint, 2);
    EXPECT_EQ(s.sounds(), sounds + 1);
    s.step(25); // 1.5 s: stiffness lifted
    for (auto* b : bodies)
        EXPECT_FALSE(b->freezeRotation());
    // 50 + 25 + 75 steps make 150, or 3 s since the first entry. The ignored entry at 1 s did not
    // restart the wait.
    s.step(75); // 3 s after the first entry
    s.enter(s.enemy);
    EXPECT_FLOAT_EQ(s.enemy.pd->ManaPoint, 0.5f) << "paralysed again after the reset";
}

TEST(EffectZone, BulletBreaksABreakable) {
    struct Case {
        // The volume follows the squared distance to the camera in x and y. The expected values
        // fit 40 / (d2 - 40) with a ceiling of 1: 120 gives 40 / 80 = 0.5 and 440 gives 40 / 400 =
        // 0.1. The rows at 0 and 40 cover the range where that quotient is negative or divides by
        // zero.
        float d2, volume;
    } cases[] = {{0, 1}, {40, 1}, {80, 1}, {120, 0.5f}, {440, 0.1f}};
    for (const Case& c : cases) {
        ZoneScene s;
        auto& box = s.zoneObject.addComponent<BoxCollider>();
        auto& sprite = s.zoneObject.addComponent<SpriteRenderer>();
        // The hidden object is a child of the breakable, which is why breaking switches off the
        // collider and the sprite and leaves the object itself active.
        SceneObject& hidden = s.scene().createObject("Soin", &s.zoneObject);
        hidden.setActive(false);
        s.zone.Destrictoble = true;
        s.zone.ObjetApparition = {Handle<SceneObject>(hidden)};
        s.zone.sound = true;
        s.zone.ImpactSound = ClipLibrary::builtIn().ref("break");
        s.zoneObject.transform().setPosition(Vec3{std::sqrt(c.d2), 0, 5}); // camera at 0, 0
        SceneObject& shot = s.scene().createObject("Balle");
        shot.addComponent<game::bullet>();
        SceneObject& stone = s.scene().createObject("Caillou");
        s.touch(stone);
        EXPECT_TRUE(box.enabled()) << "only a bullet breaks it";
        // Taken after the stone's contact, so that the one new sound belongs to the bullet.
        const std::size_t before = s.sounds();
        s.touch(shot);
        EXPECT_FALSE(box.enabled());
        EXPECT_FALSE(sprite.enabled());
        EXPECT_TRUE(hidden.activeSelf());
        EXPECT_TRUE(s.zoneObject.activeSelf()) << "it stays, invisible and not colliding";
        ASSERT_EQ(s.sounds(), before + 1);
        EXPECT_NEAR(s.lastSound()->volume, c.volume, 1e-4f) << c.d2;
    }
    // Nothing hidden inside: it only disappears.
    ZoneScene s;
    // This zone has no sprite, no sound and an empty list of objects to reveal; breaking must
    // still work and switch off the box.
    auto& box = s.zoneObject.addComponent<BoxCollider>();
    s.zone.Destrictoble = true;
    SceneObject& shot = s.scene().createObject("Balle");
    shot.addComponent<game::bullet>();
    s.touch(shot);
    EXPECT_FALSE(box.enabled());
}
