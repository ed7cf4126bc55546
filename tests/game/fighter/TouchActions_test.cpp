// The player's screen buttons in the sandbox: kicks accepted and refused, the braking
// impulse, takes and throws of the real weapon templates, the camera requests they make,
// the take button's light, and the touch loop that reaches the buttons through the
// physics point query.
#include "Sandbox.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using game::arme;
using game::PlayerDirection;
using testing_support::Sandbox;

namespace {

// googletest builds a new fixture for each test, so every test starts from its own sandbox.
// Members are initialised in the order written: the sandbox has to come first, because the audio
// system and all the references below are taken from it.
class TouchActions : public ::testing::Test {
protected:
    Sandbox sb;
    NullAudioBackend backend;
    AudioSystem audio{sb.engine, backend};
    SceneObject& bout = sb.object("Perso/bout");
    PlayerDirection& pd = *bout.getComponent<PlayerDirection>();
    SceneObject& bat = sb.object("Batte");
    SceneObject& pistol = sb.object("Pistolet");
    game::Cam& cam = *sb.object("Main Camera").getComponent<game::Cam>();

    void SetUp() override {
        // The sandbox fixture does not resolve clip names; the game's built-in clips stand in.
        for (AudioClipRef* c : {&pd.JetArme, &pd.Dash, &pd.Grab, &pd.cantDash})
            c->clip = ClipLibrary::builtIn().find(c->name);
        // The clips have to differ from null: plays() compares clip pointers, so two unresolved
        // clips would be counted for each other. A failed assertion here also keeps the test body
        // from running.
        ASSERT_TRUE(pd.cantDash && pd.Dash && pd.Grab && pd.JetArme);
        sb.run(40); // standing, buttons laid out
    }

    // The position is worked out anew on each call, since both the camera and the layout can move
    // between frames. The found object is dereferenced unchecked, so "Shoot" is touched only while
    // a pistol is held and its button is active.
    Vec3 screenOf(const std::string& button) {
        return Camera::main(sb.scene())
            ->worldToScreenPoint(sb.scene().find(button)->transform().position());
    }
    // Calls the controller directly, past the input and the touch loop. No frame runs, so a test
    // can read the effects of the press before physics or timers change them.
    void touch(const std::string& button) { pd.checkTouch(screenOf(button)); }

    // Counts the matches in the audio history, which also holds what earlier steps of the same
    // test played. The volume is that of the last match and stays untouched when there is none.
    int plays(const AudioClipRef& clip, float* volume = nullptr) {
        int n = 0;
        for (std::size_t i = 0; i < audio.historySize(); ++i)
            if (audio.played(i).clip == clip.clip) {
                ++n;
                if (volume)
                    *volume = audio.played(i).volume;
            }
        return n;
    }

    // Puts a weapon at rest beside the player's controller object.
    void placeNear(SceneObject& weapon, Vec3 offset) {
        weapon.transform().setPosition(bout.transform().position() + offset);
        // Without this the weapon would carry its old speed away from the spot as soon as a frame
        // runs.
        weapon.getComponent<RigidBody>()->setVelocity({});
    }
    // The hand must be empty, because the same button throws a held weapon. A failed assertion
    // leaves only this helper, not the calling test.
    void take(SceneObject& weapon) {
        placeNear(weapon, {1, 0, 0});
        touch("Hit");
        ASSERT_TRUE(pd.PosArme);
        ASSERT_EQ(pd.RangeWeapon.get(), weapon.getComponent<arme>());
    }
};

// ---------------------------------------------------------------- kicks

struct KickCase {
    const char* what;
    float mana;
    const char* weapon; // "", "Batte" or "Pistolet"
    // Goes into the controller's control flag; false stands for being airborne.
    bool footing;
    Vec2 direction; // the controller's steering as the touch sees it
    int cooldown;
    // Presets Kick, as if an earlier kick were still pushing.
    bool forcePhase;
    bool hitboxActive;
    bool accepted;
    // Only low mana and a running cooldown are refused with a sound. An upward stick in the air, a
    // released stick, the force phase and active hitboxes are refused silently.
    bool refusalSound;
    // A refusal costs nothing. An accepted kick costs 0.9 unarmed and 1.1 with a weapon, and stops
    // at zero: 1.05 - 1.1 would be -0.05, and the bat row expects 0.
    float manaAfter;
};

class KickRules : public TouchActions, public ::testing::WithParamInterface<KickCase> {};

// Sets up one table row, presses "Kick" once and compares sounds, mana and the controller's state.
// No frame runs after the press, so the cooldown and mana are read exactly as the press left them.
TEST_P(KickRules, AcceptsOrRefuses) {
    const KickCase& c = GetParam();
    // The take comes before the presets, so that nothing it does to the controller can overwrite
    // the row's values.
    if (std::string(c.weapon) == "Batte")
        take(bat);
    else if (std::string(c.weapon) == "Pistolet")
        take(pistol);
    pd.ManaPoint = c.mana;
    pd.control = c.footing;
    // The controller keeps a steering and an aim that can differ in the air. Both get the same
    // value here, so a row does not depend on which of them the kick reads.
    pd.direction = pd.direction2 = c.direction;
    pd.CooldownKick = c.cooldown;
    pd.Kick = c.forcePhase;
    if (c.hitboxActive)
        pd.Kick1->setActive(true);
    const int dashBefore = plays(pd.Dash);

    touch("Kick");

    // The dash sound is compared as a difference, while the refusal sound below is compared as a
    // total and so also demands that the setup was never refused.
    EXPECT_EQ(plays(pd.Dash) - dashBefore, c.accepted ? 1 : 0) << c.what;
    EXPECT_EQ(plays(pd.cantDash), c.refusalSound ? 1 : 0) << c.what;
    EXPECT_FLOAT_EQ(pd.ManaPoint, c.manaAfter) << c.what;
    if (c.accepted) {
        EXPECT_TRUE(pd.Kick) << c.what;
        EXPECT_EQ(pd.KickTime, pd.powerTimeKick);
        EXPECT_EQ(pd.CooldownKick, 40);
        EXPECT_TRUE(pd.Kick1->activeSelf() && pd.Kick2->activeSelf());
        EXPECT_FALSE(pd.BoutonBas->enabled());
        // The alternatives are joined inside one EXPECT_FALSE, so a single script left enabled
        // fails the check.
        EXPECT_FALSE(pd.corpsScript1->enabled() || pd.corpsScript2->enabled() ||
                     pd.piedScript1->enabled() || pd.piedScript2->enabled() ||
                     pd.jambe1->enabled() || pd.jambe2->enabled());
        // Only a kick begun without footing sets this flag; one from the ground leaves it false.
        EXPECT_EQ(pd.doubleSautvide, !c.footing);
    } else {
        // A refusal must leave the state as it was. The expected value is the preset one, which is
        // true only in the force phase row.
        EXPECT_EQ(pd.Kick, c.forcePhase) << c.what;
        EXPECT_EQ(pd.CooldownKick, c.cooldown) << c.what;
        EXPECT_TRUE(pd.BoutonBas->enabled()) << c.what;
    }
}

const Vec2 kRight{1, 0}, kUp{0, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, KickRules,
    ::testing::Values(
        KickCase{"full mana, unarmed", 3, "", true, kRight, 0, false, false, true, false, 2.1f},
        KickCase{"mana exactly 1", 1, "", true, kRight, 0, false, false, false, true, 1},
        KickCase{"mana 1.05 unarmed", 1.05f, "", true, kRight, 0, false, false, true, false,
                 1.05f - 0.9f},
        KickCase{"mana 1.05 with a bat", 1.05f, "Batte", true, kRight, 0, false, false, true, false,
                 0},
        KickCase{"full mana with a pistol", 3, "Pistolet", true, kRight, 0, false, false, true,
                 false, 3 - 1.1f},
        KickCase{"stick up while airborne", 3, "", false, kUp, 0, false, false, false, false, 3},
        KickCase{"stick up with footing", 3, "", true, kUp, 0, false, false, true, false, 2.1f},
        KickCase{"sideways while airborne", 3, "", false, kRight, 0, false, false, true, false,
                 2.1f},
        KickCase{"stick released", 3, "", true, {0, 0}, 0, false, false, false, false, 3},
        KickCase{"cooling down", 3, "", true, kRight, 12, false, false, false, true, 3},
        KickCase{"last cooldown step", 3, "", true, kRight, 1, false, false, false, true, 3},
        KickCase{"during the force phase", 3, "", true, kRight, 0, true, false, false, false, 3},
        KickCase{"hitboxes still on", 3, "", true, kRight, 0, false, true, false, false, 3}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in these names and needs them
        // unique: "mana 1.05 unarmed" becomes "mana_1_05_unarmed". The cast is needed because
        // isalnum is undefined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(TouchActions, KickVectorIsTheAimTimesStrengthAndShorterWithAMeleeWeapon) {
    // Unarmed, then with the bat, then (after throwing it) with the pistol.
    const Vec2 aim = Vec2{0.6f, 0.8f};
    // Clears everything that could refuse a second kick in the same test: mana, cooldown, the
    // force phase and the hitbox. No frames run in between, so none of these would recover by
    // themselves.
    auto kick = [&] {
        pd.ManaPoint = 3;
        pd.CooldownKick = 0;
        pd.Kick = false;
        pd.Kick1->setActive(false);
        pd.control = true;
        pd.direction = pd.direction2 = aim;
        touch("Kick");
        ASSERT_TRUE(pd.Kick);
    };
    kick();
    const float power = static_cast<float>(pd.powerIntensityKick);
    EXPECT_FLOAT_EQ(pd.PowerKick, power);
    // The aim has length 1 (0.36 + 0.64), so the vector's length is the strength itself.
    EXPECT_FLOAT_EQ(pd.DirFrappe.x, aim.x * power);
    EXPECT_FLOAT_EQ(pd.DirFrappe.y, aim.y * power);

    take(bat);
    kick();
    // The melee divisor shortens both parts alike and keeps the direction: 0.6 / 1.5 gives 0.4 of
    // the power, 0.8 / 1.5 about 0.533.
    EXPECT_FLOAT_EQ(pd.DirFrappe.x, aim.x * power / 1.5f);
    EXPECT_FLOAT_EQ(pd.DirFrappe.y, aim.y * power / 1.5f);

    // Only one weapon fits the hand, so the bat has to go before the pistol. It is untagged while
    // in flight, so the next take passes it over although it is still close by.
    touch("Hit"); // throw the bat
    ASSERT_FALSE(pd.PosArme);
    take(pistol);
    kick();
    // The pistol costs the higher mana of an armed kick but does not shorten the vector.
    EXPECT_FLOAT_EQ(pd.DirFrappe.x, aim.x * power);
}

TEST_F(TouchActions, EveryKickRestoresNormalTimeAndHidesTheSlowMotionTint) {
    SceneObject& tint = *pd.SlowTime;
    // Covers frozen, slowed and already normal time; the kick must end in the same state from
    // each.
    for (float scale : {0.0f, 0.3f, 1.0f}) {
        sb.engine.time().timeScale = scale;
        // A quarter of the normal step, so the check below shows that the kick restores the
        // physics step as well as the time scale.
        sb.engine.time().fixedDeltaTime = 0.005f;
        tint.setActive(true);
        pd.ManaPoint = 3;
        pd.CooldownKick = 0;
        pd.Kick = false;
        pd.Kick1->setActive(false);
        pd.direction = pd.direction2 = kRight;
        touch("Kick");
        ASSERT_TRUE(pd.Kick);
        EXPECT_EQ(sb.engine.time().timeScale, 1.0f);
        EXPECT_EQ(sb.engine.time().fixedDeltaTime, 0.02f);
        EXPECT_FALSE(tint.activeSelf());
    }
}

// The braking impulse: only when the body moves roughly against the kick, scaled by its
// squared speed / 15 up to 8; the recoil -DirFrappe always.
TEST_F(TouchActions, BrakingOnlyAgainstTheMovement) {
    // The factors follow from the squared speed: 9 / 15 = 0.6, (9 + 9) / 15 = 1.2, and 400 / 15 =
    // 26.7, which is cut to 8. Movement along or across the kick gives 0.
    struct Case {
        const char* what;
        Vec2 velocity;
        float k; // expected braking factor, 0 for none
    } cases[] = {
        {"standing still", {0, 0}, 0},          {"moving along the kick", {4, 0}, 0},
        {"moving across the kick", {0, -5}, 0}, {"slowly against", {-3, 0}, 9.0f / 15},
        {"fast against, clamped", {-20, 0}, 8}, {"diagonally against", {-3, -3}, 18.0f / 15},
    };
    RigidBody& body = *pd.rb2;
    for (const Case& c : cases) {
        pd.ManaPoint = 3;
        pd.CooldownKick = 0;
        pd.Kick = false;
        pd.Kick1->setActive(false);
        pd.direction = pd.direction2 = kRight;
        body.setVelocity(c.velocity);
        touch("Kick");
        ASSERT_TRUE(pd.Kick) << c.what;
        const Vec2 dv = body.velocity() - c.velocity;
        // Braking adds k times DirFrappe and the recoil takes one away, hence k - 1. With k = 0
        // the body is simply pushed back; with 0.6 it still gets 0.4 backwards; with 8 it gets 7
        // along the kick. The impulse shows in the velocity at once, without a frame.
        const Vec2 expected = pd.DirFrappe * (c.k - 1) / body.mass();
        EXPECT_NEAR(dv.x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(dv.y, expected.y, 1e-3f) << c.what;
    }
}

// ---------------------------------------------------------------- takes and throws

TEST_F(TouchActions, TakeReachIsBelowSevenUnits) {
    struct Case {
        Vec3 offset;
        bool taken;
    } cases[] = {
        {{6.99f, 0, 0}, true},
        {{0, 0, 7}, false}, // squared distance exactly 49 (the distance is 3D)
        {{-7.01f, 0, 0}, false},
        {{3, 4, 5}, false}, // 50
        {{3, 4, 4.89f}, true},
    };
    // The last offset gives 9 + 16 + 23.91 = 48.91, just under the limit of 49, so depth counts as
    // much as width and height.
    for (const Case& c : cases) {
        placeNear(bat, c.offset);
        touch("Hit");
        EXPECT_EQ(pd.PosArme, c.taken) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
        if (pd.PosArme) {
            touch("Hit"); // throw it back
            // A thrown bat stays "Untagged" until it comes to rest, and the take looks weapons up
            // by this tag. Without the reset the later rows would be refused for the wrong reason.
            bat.setTag("arme");
            bat.getComponent<arme>()->TimeStopDegat = 0;
        }
    }
    // Two rows are within reach. The throws between them play a different clip and do not add to
    // this count.
    EXPECT_EQ(plays(pd.Grab), 2);
}

// The hinge belongs to the weapon, and the take connects it to the controller's hand body.
// Dropping the tag removes the weapon from the lookup, so nobody else finds it while it is held.
TEST_F(TouchActions, TakeHangsTheWeaponOnTheHand) {
    placeNear(bat, {2, -1, 0});
    touch("Hit");
    arme& a = *bat.getComponent<arme>();
    HingeJoint& hinge = *bat.getComponent<HingeJoint>();
    ASSERT_TRUE(pd.PosArme);
    EXPECT_TRUE(a.Equiped && a.SlowActive);
    EXPECT_EQ(a.Porteur.get(), &pd);
    EXPECT_EQ(bat.tag(), "Untagged");
    EXPECT_EQ(bat.layer(), 13);
    EXPECT_EQ(pd.JointArme.get(), &hinge);
    EXPECT_TRUE(hinge.enabled() && hinge.useLimits());
    EXPECT_EQ(hinge.connectedBody(), pd.rb.get());
    EXPECT_EQ(pd.LimitArme.min, -120);
    EXPECT_EQ(pd.LimitArme.max, 120);
    EXPECT_EQ(plays(pd.Grab), 1);
    // A melee take leaves the camera alone.
    EXPECT_EQ(cam.joystickRatio, 10);
    EXPECT_EQ(cam.DefaultZoom, 11);

    // It hangs from the hand while the fighter walks.
    sb.run(60, {1, 0});
    const Vec2 hand = pd.rb->position();
    // The joint is solved step by step and may give a little while the fighter moves, so the check
    // allows a small gap.
    EXPECT_LT((hinge.worldAnchor() - hand).magnitude(), 0.3f);
    EXPECT_TRUE(a.Equiped);
}

TEST_F(TouchActions, TakesTheFirstFreeWeaponOfTheTagLookup) {
    SceneObject& second =
        sb.scene().instantiate(*sb.content->findTemplate("templates/weapons/bat.json"));
    // Gives the new bat a frame to start before it is placed.
    sb.run(1);
    placeNear(second, {1, 0, 0});
    placeNear(bat, {2, 0, 0});
    touch("Hit");
    // The second bat is nearer, 1 unit against 2, so the choice follows the lookup order and not
    // the distance.
    EXPECT_EQ(pd.RangeWeapon.get(), bat.getComponent<arme>()); // the scene's bat came first
    EXPECT_EQ(second.tag(), "arme");

    // A weapon already held by someone else is passed over even when it is still tagged.
    touch("Hit"); // throw
    // The throw has just cleared both the flag and the tag. Setting them again leaves the held
    // flag as the only reason to skip this bat.
    bat.getComponent<arme>()->Equiped = true;
    bat.setTag("arme");
    touch("Hit");
    EXPECT_EQ(pd.RangeWeapon.get(), second.getComponent<arme>());
}

TEST_F(TouchActions, TakeDoesNothingWithoutAWeaponInReachOrWhenHitIsSet) {
    placeNear(bat, {20, 0, 0});
    placeNear(pistol, {-20, 0, 0});
    touch("Hit");
    EXPECT_FALSE(pd.PosArme);
    EXPECT_EQ(plays(pd.Grab), 0);

    placeNear(bat, {1, 0, 0});
    // With the bat one unit away, the flag alone is what stops the take.
    pd.Hit = true;
    touch("Hit");
    EXPECT_FALSE(pd.PosArme);
    // The other buttons still work.
    pd.direction = pd.direction2 = kRight;
    touch("Kick");
    EXPECT_TRUE(pd.Kick);
}

TEST_F(TouchActions, ThrowFollowsTheAimIncludingItsUpwardPart) {
    take(bat);
    // Airborne with the stick up and right: the hand steering has lost its upward part,
    // the aim has not.
    pd.control = false;
    pd.direction = {0.6f, 0};
    // The aim keeps the 0.8 upward that the steering above has lost, so the upward speed checked
    // below can only come from here.
    pd.direction2 = {0.6f, 0.8f};
    RigidBody& body = *bat.getComponent<RigidBody>();
    // From rest, the speed after the throw is the impulse divided by the mass and nothing else.
    body.setVelocity({});
    // Read before the press because the throw sets the mass to 2, while the impulse is expected to
    // act on the old mass.
    const float massBefore = body.mass();
    touch("Hit");

    arme& a = *bat.getComponent<arme>();
    HingeJoint& hinge = *bat.getComponent<HingeJoint>();
    EXPECT_FALSE(pd.PosArme);
    EXPECT_FALSE(a.Equiped || a.SlowActive);
    EXPECT_EQ(a.Porteur.get(), &pd); // kept after a release
    EXPECT_EQ(bat.layer(), 15);
    EXPECT_FALSE(hinge.enabled() || hinge.useLimits());
    EXPECT_EQ(hinge.connectedBody(), nullptr);
    EXPECT_EQ(pd.JointArme.get(), &hinge); // still names the thrown weapon's joint
    EXPECT_FLOAT_EQ(body.mass(), 2);
    EXPECT_FLOAT_EQ(pd.speed, 16);
    float volume = 0;
    EXPECT_EQ(plays(pd.JetArme, &volume), 1);
    EXPECT_FLOAT_EQ(volume, 0.8f);
    // The impulse direction2 x 6 landed on the weapon at its own mass.
    EXPECT_NEAR(body.velocity().x, 0.6f * 6 / massBefore, 1e-3f);
    EXPECT_NEAR(body.velocity().y, 0.8f * 6 / massBefore, 1e-3f);
    // The spin goes against the throw's side.
    EXPECT_LT(body.angularVelocity(), 0);

    const float y0 = bat.transform().position().y;
    sb.run(10);
    // Ten frames are 0.2 s, long enough to show that the weapon really climbs against gravity.
    EXPECT_GT(bat.transform().position().y, y0 + 0.3f);
}

TEST_F(TouchActions, FirearmTakeAndThrowDriveTheCameraTheReticleAndTheShootButton) {
    SceneObject& shoot = *pd.ShootButton;
    SceneObject& viseur = *pd.Viseur;
    Camera& camera = *Camera::main(sb.scene());
    // Both must start hidden, or the checks after the take would prove nothing.
    ASSERT_FALSE(shoot.activeSelf());
    ASSERT_FALSE(viseur.activeSelf());
    take(pistol);
    EXPECT_TRUE(shoot.activeSelf());
    EXPECT_TRUE(viseur.activeSelf());
    EXPECT_EQ(cam.joystickRatio, 25);
    EXPECT_EQ(cam.DefaultZoom, 12);
    EXPECT_FLOAT_EQ(pd.speed, 12);
    EXPECT_FALSE(pistol.getComponent<Collider>()->enabled()); // a held firearm does not collide

    // The view grows to the new resting size.
    sb.run(20);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 12);

    // "Shoot" asks the weapon to fire.
    touch("Shoot");
    // Read before any frame runs, so this checks the request and not the shot itself.
    EXPECT_TRUE(pistol.getComponent<arme>()->Shoot);

    touch("Hit");
    EXPECT_FALSE(shoot.activeSelf());
    EXPECT_FALSE(viseur.activeSelf());
    EXPECT_EQ(cam.joystickRatio, 10);
    EXPECT_EQ(cam.DefaultZoom, 11);
    EXPECT_TRUE(pistol.getComponent<Collider>()->enabled());
    EXPECT_EQ(pistol.layer(), 15);
    sb.run(1);
    // Growing from 11 to 12 was given 20 frames, but the way back must be complete after one.
    EXPECT_FLOAT_EQ(camera.orthographicSize, 11);
}

TEST_F(TouchActions, ThrownWeaponBecomesFreeAgainOnceItRests) {
    take(bat);
    // Only the aim is set, since the throw follows it and not the steering.
    pd.direction2 = {1, 0};
    touch("Hit");
    EXPECT_EQ(bat.tag(), "Untagged");
    // Waits at most 100 frames, which is 2 s, and stops at the first one that gives the tag back.
    // The check after the loop fails if that never happens.
    for (int i = 0; i < 100 && bat.tag() != "arme"; ++i)
        sb.run(1);
    EXPECT_EQ(bat.tag(), "arme");
    // The layer tells the weapon's state: 13 while held, 15 once thrown, 17 when it lies free
    // again. The mass goes from the flight value of 2 back to the weapon's own.
    EXPECT_EQ(bat.layer(), 17);
    EXPECT_FLOAT_EQ(bat.getComponent<RigidBody>()->mass(), bat.getComponent<arme>()->mass);
}

// ---------------------------------------------------------------- the take button's light

TEST_F(TouchActions, TakeButtonLightsForAFreeWeaponInReach) {
    SpriteRenderer& light = *pd.BoutonGrab;
    // Any free weapon within reach lights the button, so the pistol is moved away and the bat
    // alone decides each row.
    placeNear(pistol, {-30, 0, 0});
    struct Case {
        const char* what;
        Vec3 offset;
        bool heldElsewhere;
        bool lit;
    } cases[] = {
        {"in reach", {4, -1, 0}, false, true},
        {"exactly 7 away", {0, 0, 7}, false, false},
        {"far", {12, 0, 0}, false, false},
        {"in reach but held by someone", {4, -1, 0}, true, false},
    };
    for (const Case& c : cases) {
        placeNear(bat, c.offset);
        bat.getComponent<arme>()->Equiped = c.heldElsewhere;
        // Called directly, so the rows need not wait for the timed check.
        pd.AffichageGrab();
        EXPECT_EQ(light.enabled(), c.lit) << c.what;
    }
    // Otherwise the take below would pass the bat over as held by someone else.
    bat.getComponent<arme>()->Equiped = false;

    // Holding a weapon keeps it lit whatever lies around.
    placeNear(bat, {1, 0, 0});
    touch("Hit");
    placeNear(bat, {30, 0, 0});
    pd.AffichageGrab();
    EXPECT_TRUE(light.enabled());
}

TEST_F(TouchActions, TakeButtonCacheIsFilledOnce) {
    SpriteRenderer& light = *pd.BoutonGrab;
    placeNear(bat, {30, 0, 0});
    placeNear(pistol, {-30, 0, 0});
    std::vector<SceneObject*> lying;
    sb.scene().findAllWithTag("arme", lying);
    pd.AffichageGrab(); // fills the cache
    // The cache must match the tag lookup made just before it was filled.
    ASSERT_EQ(pd.armeMap.size(), lying.size()) << "every weapon lying in the sandbox";
    SceneObject& late =
        sb.scene().instantiate(*sb.content->findTemplate("templates/weapons/bat.json"));
    sb.run(1);
    placeNear(late, {1, 0, 0});
    pd.AffichageGrab();
    EXPECT_FALSE(light.enabled()); // not in the cache
    touch("Hit");
    // The take searches by tag on each press, while the light uses the list made by the first
    // check. A weapon created later can therefore be taken without lighting the button.
    EXPECT_TRUE(pd.PosArme); // but the take finds it

    // A cached weapon that is gone neither lights the button nor fails.
    touch("Hit");
    // Both cached weapons go in different ways, one destroyed and one only inactive. The frame
    // that follows is needed because a destroyed object is freed at the end of a frame.
    sb.scene().destroy(bat);
    pistol.setActive(false);
    sb.run(1);
    placeNear(late, {30, 0, 0});
    pd.AffichageGrab();
    EXPECT_FALSE(light.enabled());
}

TEST_F(TouchActions, TakeButtonIsCheckedTwiceASecondFromOneSecond) {
    // The fixture's own sandbox has already run 40 frames, so a new one is needed to count time
    // from zero.
    Sandbox fresh;
    auto& p = *fresh.object("Perso/bout").getComponent<PlayerDirection>();
    SceneObject& b = fresh.object("Batte");
    b.transform().setPosition(fresh.object("Perso/bout").transform().position() + Vec3{2, 0, 0});
    // The checks fall at 0.98 s, 1.02 s, 1.42 s and 1.54 s. The light must change only across 1 s
    // and 1.5 s, and stays on in between although the bat is already far away.
    fresh.run(49);
    EXPECT_FALSE(p.BoutonGrab->enabled());
    fresh.run(2); // 1 s
    EXPECT_TRUE(p.BoutonGrab->enabled());
    b.transform().setPosition({40, 0.2f, 0});
    fresh.run(20);
    EXPECT_TRUE(p.BoutonGrab->enabled());
    fresh.run(6); // 1.5 s
    EXPECT_FALSE(p.BoutonGrab->enabled());
}

// ---------------------------------------------------------------- the touch loop

TEST_F(TouchActions, ButtonsAreReachedThroughTheTouchLoopAndActOncePerFingerDown) {
    // The search includes inactive objects because "Shoot" is hidden while no firearm is held.
    for (const char* name : {"Hit", "Kick", "Shoot"})
        EXPECT_EQ(sb.scene().findIncludingInactive(name)->layer(), 5) << name;

    pd.ManaPoint = 3;
    sb.input->fingerDown(3, {screenOf("Kick").x, screenOf("Kick").y});
    // The stick is held because a kick with a released stick is refused.
    sb.run(1, {1, 0});
    EXPECT_TRUE(pd.Kick);
    EXPECT_EQ(plays(pd.Dash), 1);
    sb.run(10, {1, 0}); // the finger stays down: no second kick, no refusal sound
    EXPECT_EQ(plays(pd.Dash), 1);
    // If the held finger pressed again on each frame, the running cooldown would answer with the
    // refusal sound.
    EXPECT_EQ(plays(pd.cantDash), 0);
    sb.input->fingerUp(3, {screenOf("Kick").x, screenOf("Kick").y});
    sb.run(1);

    // A tap beside every button does nothing.
    const float mana = pd.ManaPoint;
    sb.input->fingerDown(4, {640, 500});
    sb.run(1, {1, 0});
    sb.input->fingerUp(4, {640, 500});
    sb.run(1);
    EXPECT_FLOAT_EQ(pd.ManaPoint, mana);
    EXPECT_FALSE(pd.PosArme);

    // A press of "Hit" with the bat in reach takes it.
    placeNear(bat, {1.5f, -1, 0});
    sb.input->press("Hit");
    sb.run(1);
    EXPECT_TRUE(pd.PosArme);
}

TEST_F(TouchActions, OnlyThePlayersControllerReadsTheButtons) {
    // The enemy has the same controller component as the player, so only the controller's own
    // check can keep it from reacting to the shared input.
    auto& enemy = *sb.object("Ennemy/bout").getComponent<PlayerDirection>();
    // The bat lies in the enemy's reach and far from the player.
    bat.transform().setPosition(sb.object("Ennemy/bout").transform().position() + Vec3{1, -1, 0});
    sb.input->press("Hit");
    sb.run(1);
    EXPECT_FALSE(enemy.PosArme);
    EXPECT_FALSE(pd.PosArme);
}

} // namespace
