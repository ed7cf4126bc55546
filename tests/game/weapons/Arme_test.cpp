// The weapon component as the takes and throws rely on it: its full field table (what
// instantiation copies), the set-up at creation, and the return of a released weapon to
// the free state.
#include "Sandbox.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "game/combat/CinematicSystem.h"
#include "game/view/Cam.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using game::arme;
using testing_support::Sandbox;

// Runs weapons in a Sandbox and reads back their fields, tag, layer and body. The sandbox has to
// be built first, since that registers the components and provides the weapons, which are looked
// up by object name. Tag arme with layer 17 marks a free weapon; the last test replaces them with
// Untagged and layer 15 and counts the steps until the weapon restores them itself. The mass
// stored at creation matters again there, as the body must return to it.
TEST(Arme, RegistersItsWholeDataModelInOrder) {
    Sandbox sb; // registers the game's components
    const ComponentType* t = ComponentRegistry::global().find("arme");
    ASSERT_NE(t, nullptr);
    // The whole list is compared, so a field that is added, dropped, renamed or moved fails the
    // test. A deliberate change to the component's table has to be repeated here at the same
    // place.
    const std::vector<std::string> expected = {"Equiped",
                                               "speed",
                                               "speedCharge",
                                               "rb",
                                               "direction",
                                               "Porteur",
                                               "TimeStopDegat",
                                               "impactPowerAlly",
                                               "impactPowerEnnemy",
                                               "trailSword",
                                               "stopRot",
                                               "rotationTime",
                                               "collisionTime",
                                               "munition",
                                               "rangeWeapon",
                                               "ReloadTime",
                                               "Reload",
                                               "Shoot",
                                               "ShootPower",
                                               "ParticleShoot",
                                               "BulletStock",
                                               "source",
                                               "ShootSound",
                                               "NoBulletSound",
                                               "colSolSound",
                                               "colArmeSound1",
                                               "colArmeSound2",
                                               "colArmeSound3",
                                               "colStickmanSound",
                                               "colStickmanSound2",
                                               "colStickmanSound3",
                                               "colWooshSound1",
                                               "colWooshSound2",
                                               "colWooshSound3",
                                               "colWooshSound4",
                                               "colWooshSound5",
                                               "Sound",
                                               "chanceTrow",
                                               "CamSys",
                                               "Cam2",
                                               "SlowActive",
                                               "apparanceGun",
                                               "ShockValue",
                                               "mass",
                                               "BlockContact",
                                               "KnockbackPower",
                                               "Damage",
                                               "KnockbackWeapon"};
    std::vector<std::string> names;
    for (const FieldInfo& f : t->fields())
        names.push_back(f.name);
    EXPECT_EQ(names, expected);
    // This weapon is built outside a scene, so 500 is the class's own default and not a value set
    // on a scene object.
    EXPECT_FLOAT_EQ(arme{}.KnockbackWeapon, 500);
}

TEST(Arme, CreationFindsTheCameraTheEffectsAndItsBody) {
    Sandbox sb;
    SceneObject& cam = sb.object("Main Camera");
    // One melee weapon and one firearm go through the same checks, because the set-up does not
    // depend on the kind. Both end up sharing the camera's effects, follow camera and audio
    // source.
    for (const char* name : {"Batte", "Pistolet"}) {
        SceneObject& w = sb.object(name);
        const arme& a = *w.getComponent<arme>();
        EXPECT_EQ(a.direction, (Vec2{0, -1})) << name;
        EXPECT_EQ(w.layer(), 17) << name;
        EXPECT_EQ(w.tag(), "arme") << name;
        EXPECT_EQ(a.CamSys.get(), cam.getComponent<game::CinematicSystem>()) << name;
        EXPECT_EQ(a.Cam2.get(), cam.getComponent<game::Cam>()) << name;
        EXPECT_EQ(a.source.get(), cam.getComponent<AudioSource>()) << name;
        EXPECT_EQ(a.rb.get(), w.getComponent<RigidBody>()) << name;
        // The field keeps the body's mass as it was at creation. A release relies on this copy to
        // restore a mass that was changed in the meantime.
        EXPECT_FLOAT_EQ(a.mass, w.getComponent<RigidBody>()->mass()) << name;
        // The two impact effects are separate scene objects, one for each side, and both weapons
        // point at the same pair.
        EXPECT_EQ(a.impactPowerAlly.get(), &sb.object("Effect Ally")) << name;
        EXPECT_EQ(a.impactPowerEnnemy.get(), &sb.object("Effect Ennemy")) << name;
    }
    EXPECT_TRUE(sb.object("Pistolet").getComponent<arme>()->rangeWeapon);
    EXPECT_FALSE(sb.object("Batte").getComponent<arme>()->rangeWeapon);
}

TEST(Arme, ContactSoundsComeBackEveryZeroPointSixSeconds) {
    Sandbox sb;
    arme& a = *sb.object("Batte").getComponent<arme>();
    EXPECT_FALSE(a.Sound);
    // At 0.02 s a step, 0.6 s is 30 steps. Checking after 29 and again after 31 brackets that
    // moment without depending on the exact step.
    sb.run(29);
    EXPECT_FALSE(a.Sound);
    sb.run(2);
    EXPECT_TRUE(a.Sound);
    // Clearing the flag stands for a contact that played its sound. The next checks fall on steps
    // 59 and 62 of the run, on either side of the second 0.6 s mark.
    a.Sound = false; // a contact used it
    sb.run(28);
    EXPECT_FALSE(a.Sound);
    sb.run(3);
    EXPECT_TRUE(a.Sound);
}

TEST(Arme, ReleasedWeaponBecomesFreeWhenItRestsOrItsCountdownEnds) {
    struct Case {
        const char* what;
        Vec2 velocity;
        int countdown;
        int munition;
        bool firearm;
        int stepsToFree; // -1: never in the horizon
        // A weapon at rest is free after one step, however much of its countdown is left. A flying
        // one waits for the countdown and is free one step before its full length: 5 gives 4 and
        // 100 gives 99. Only a firearm without munition vanishes; the bat also has 0 and stays.
        bool vanishes;
    } cases[] = {
        {"still", {0, 0}, 100, 0, false, 1, false},
        {"flying, countdown runs out", {0, 10}, 5, 0, false, 4, false},
        {"thrown, still flying: free on the 99th step", {0, 10}, 100, 0, false, 99, false},
        {"empty firearm at rest vanishes", {0, 0}, 100, 0, true, 1, true},
        {"loaded firearm comes back", {0, 0}, 100, 3, true, 1, false},
    };
    for (const Case& c : cases) {
        Sandbox sb;
        sb.run(2);
        SceneObject& w = sb.object(c.firearm ? "Pistolet" : "Batte");
        arme& a = *w.getComponent<arme>();
        RigidBody& body = *w.getComponent<RigidBody>();
        // This tag and layer put the weapon in the released state, and the loop below watches the
        // tag to see it end.
        w.setTag("Untagged");
        w.setLayer(15);
        // The body's mass is set apart from a.mass, which still holds the value from creation that
        // the weapon must go back to.
        body.setMass(2);
        body.setGravityScale(0); // keeps the flying case flying, slowly enough to stay
                                 // inside the world's bounds for its 99 steps
        a.munition = c.munition;
        // At speed 10, the 99 steps of the longest flight last 1.98 s and carry the weapon about
        // 20 units up from here.
        w.transform().setPosition({0, 20, 0});
        body.setVelocity(c.velocity);
        a.TimeStopDegat = c.countdown;
        int steps = 0;
        // The limit of 120 leaves room for the 99 step case and still ends the loop if the weapon
        // is not freed.
        while (w.compareTag("Untagged") && steps < 120) {
            sb.run(1);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToFree) << c.what;
        // Layer and mass are expected back even for the firearm that vanishes, so it is switched
        // off in the free state.
        EXPECT_EQ(w.layer(), 17) << c.what;
        EXPECT_FLOAT_EQ(body.mass(), a.mass) << c.what;
        EXPECT_EQ(w.activeSelf(), !c.vanishes) << c.what;
    }
}
