// The fighter in the sandbox, headless with a fixed seed: standing, walking, crouching,
// falling and kicking through the real templates.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;
using testing_support::Sandbox;

namespace {

// Lean from upright in degrees, whatever the number of turns.
float lean(const SceneObject& o) {
    // fmod keeps the sign of the angle, so the result lies between -360 and 360 and one correction
    // either way is enough: 350 becomes -10 and a lean of 10, -270 becomes 90.
    float r = std::fmod(o.transform().rotation(), 360.0f);
    if (r > 180)
        r -= 360;
    if (r < -180)
        r += 360;
    return std::fabs(r);
}

// Looks up the parts of the player's fighter once, when built. The initialisers run in declaration
// order, so s must stay first and bout must come before pd. The references point into the
// sandbox's scene, so a Fighter must not outlive its Sandbox.
struct Fighter {
    Sandbox& s;
    SceneObject& bout = s.object("Perso/bout");
    SceneObject& corps2 = s.object("Perso/bout/Corps 2");
    SceneObject& tete = s.object("Perso/bout/Tete");
    SceneObject& pied1 = s.object("Perso/bout/Pied1");
    SceneObject& pied2 = s.object("Perso/bout/Pied2");
    game::PlayerDirection& pd = *bout.getComponent<game::PlayerDirection>();
    game::Jambe& j1 = *s.object("Perso/bout/Jambe1").getComponent<game::Jambe>();
    game::Jambe& j2 = *s.object("Perso/bout/Jambe2").getComponent<game::Jambe>();

    // Takes the worse of the two body parts, so an upright one cannot hide a bent one.
    float maxLean() const { return std::max(lean(bout), lean(corps2)); }
    bool headAboveFeet() const {
        float h = tete.transform().position().y;
        return h > pied1.transform().position().y && h > pied2.transform().position().y;
    }
};

} // namespace

TEST(FighterScenario, StandsIdleForTenSeconds) {
    Sandbox s;
    Fighter f{s};
    // One second at 0.02 s a step lets the pose settle before measuring; the 450 steps below
    // complete the ten seconds.
    s.run(50);
    float worst = 0;
    bool headAlwaysAbove = true;
    for (int i = 0; i < 450; ++i) {
        s.run(1);
        // Sampled after each step, so a fall followed by a recovery still fails the test.
        worst = std::max(worst, f.maxLean());
        headAlwaysAbove = headAlwaysAbove && f.headAboveFeet();
    }
    std::printf("idle: worst lean %.1f\n", worst);
    EXPECT_LT(worst, 25);
    EXPECT_TRUE(headAlwaysAbove);
    EXPECT_TRUE(f.pd.control);
}

TEST(FighterScenario, WalksBothWaysWithAlternatingLegs) {
    for (float side : {1.0f, -1.0f}) {
        Sandbox s;
        Fighter f{s};
        s.run(50);
        float x0 = f.bout.transform().position().x;
        int changes1 = 0, changes2 = 0;
        int last1 = f.j1.state, last2 = f.j2.state;
        float worst = 0;
        for (int i = 0; i < 250; ++i) {
            s.run(1, {side, 0});
            // Adds 1 only on the step where the state differs from the previous one, so a leg
            // stuck in either state adds nothing.
            changes1 += f.j1.state != last1;
            changes2 += f.j2.state != last2;
            last1 = f.j1.state;
            last2 = f.j2.state;
            worst = std::max(worst, f.maxLean());
        }
        // Multiplying by side makes progress positive both ways: going from x 0 to -6 with side -1
        // gives 6.
        float advance = (f.bout.transform().position().x - x0) * side;
        std::printf("walk %+.0f: advance %.2f, leg state changes %d/%d, worst lean %.1f\n", side,
                    advance, changes1, changes2, worst);
        EXPECT_GE(advance, 5) << "side " << side;
        EXPECT_GE(changes1, 4) << "side " << side;
        EXPECT_GE(changes2, 4) << "side " << side;
        EXPECT_LT(worst, 40) << "side " << side;
    }
}

TEST(FighterScenario, CrouchesWithTheStickDownAndStandsUpWhenReleased) {
    Sandbox s;
    Fighter f{s};
    s.run(50);
    s.run(30, {0, -1});
    EXPECT_EQ(f.pd.state, 1);
    EXPECT_FALSE(f.pd.corpsScript1->enabled());
    EXPECT_FALSE(f.pd.corpsScript2->enabled());
    EXPECT_FALSE(f.pd.piedScript1->enabled());
    EXPECT_FALSE(f.pd.piedScript2->enabled());
    // While crouched, the balance and foot scripts are off and this hinge opens to 90 degrees each
    // way; standing narrows its upper limit to 25 again.
    auto* posture = f.corps2.getComponent<HingeJoint>();
    EXPECT_FLOAT_EQ(posture->limits().min, -90);
    EXPECT_FLOAT_EQ(posture->limits().max, 90);
    float crouchedHead = f.tete.transform().position().y;

    // A single step is enough to switch the state, the scripts and the limits back; the body
    // itself needs the loop below to rise.
    s.run(1, {0, 0});
    EXPECT_EQ(f.pd.state, 0);
    EXPECT_TRUE(f.pd.corpsScript1->enabled());
    EXPECT_FLOAT_EQ(posture->limits().max, 25);
    // Starts at 1 because the step that released the stick already counts toward the 2 s.
    int steps = 1;
    while (steps < 100 &&
           !(f.maxLean() < 25 && f.tete.transform().position().y > crouchedHead + 0.2f)) {
        s.run(1);
        ++steps;
    }
    EXPECT_LT(steps, 100) << "standing again within 2 s";
}

TEST(FighterScenario, RegainsFootingAfterADropFromTenUnits) {
    Sandbox s;
    Fighter f{s};
    SceneObject& root = s.object("Perso");
    // Moved before the first step, so the whole run starts in the air.
    root.transform().setPosition(Vec3{0, 10, 0});
    int steps = 0;
    bool landed = false;
    while (steps < 150) {
        s.run(1);
        ++steps;
        landed = landed || f.pd.control;
        // The fighter is dropped upright, so its pose alone could pass in mid-air; footing seen at
        // least once and more than 20 steps are required as well.
        if (landed && steps > 20 && f.maxLean() < 25 && f.headAboveFeet())
            break;
    }
    EXPECT_TRUE(landed);
    EXPECT_LT(steps, 150) << "standing within 3 s";
    // Half a second more shows that the pose holds and was not just passed through.
    s.run(25);
    EXPECT_LT(f.maxLean(), 25);
}

TEST(FighterScenario, AKickRunsItsForcePhaseThenGivesTheBodyBack) {
    Sandbox s;
    Fighter f{s};
    auto& button = s.scene().createObject("Kick Sprite").addComponent<SpriteRenderer>();
    f.pd.BoutonBas = &button;
    s.run(50);
    // What the touch action does when it starts a kick.
    f.pd.Kick = true;
    f.pd.KickTime = f.pd.powerTimeKick;
    // Counts down by one a step: 40 is down to 1 after 39 steps and reaches 0 on the 40th.
    f.pd.CooldownKick = 40;
    f.pd.DirFrappe = Vec2{1, 0} * static_cast<float>(f.pd.powerIntensityKick);
    button.setEnabled(false);
    // The casts give the list one element type, as the scripts are of different component classes.
    for (Component* c :
         {static_cast<Component*>(f.pd.corpsScript1.get()),
          static_cast<Component*>(f.pd.corpsScript2.get()),
          static_cast<Component*>(f.pd.piedScript1.get()),
          static_cast<Component*>(f.pd.piedScript2.get()),
          static_cast<Component*>(f.pd.jambe1.get()), static_cast<Component*>(f.pd.jambe2.get())})
        c->setEnabled(false);
    f.pd.Kick1->setActive(true);
    f.pd.Kick2->setActive(true);
    const float footX = f.pied1.transform().position().x;

    const int kickTime = f.pd.powerTimeKick;
    // Stops the test here otherwise: the run of kickTime - 1 steps must hold at least one step to
    // observe the kick still going.
    ASSERT_GT(kickTime, 1);
    s.run(kickTime - 1);
    EXPECT_TRUE(f.pd.Kick);
    EXPECT_FALSE(f.pd.corpsScript1->enabled());
    s.run(1);
    EXPECT_FALSE(f.pd.Kick);
    EXPECT_TRUE(f.pd.corpsScript1->enabled());
    EXPECT_TRUE(f.pd.jambe2->enabled());
    EXPECT_GT(f.pied1.transform().position().x, footX + 0.3f)
        << "the feet were thrown along the kick";

    // kickTime steps have already run, so this brings the total to 38, the last step with the
    // button still hidden.
    s.run(38 - kickTime);
    EXPECT_FALSE(button.enabled());
    s.run(1); // 39 steps: the sprite is back one step before the kick is allowed
    EXPECT_TRUE(button.enabled());
    EXPECT_EQ(f.pd.CooldownKick, 1);
    s.run(1);
    EXPECT_EQ(f.pd.CooldownKick, 0);
}
