// The autopilot against an enemy's telegraphed kick, in the duel arena with the real
// templates: the enemy's schedules are stopped and its arrow is switched on by hand, as the
// screen would show it, so only what the pilot sees decides what it does.
#include "Sandbox.h"

#include "app/Autopilot.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/Names.h"
#include "game/ai/EnnemyDirection.h"
#include "game/fighter/PlayerDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace engine;

class AutopilotArrow : public ::testing::Test {
protected:
    testing_support::Sandbox sb{"arena", 3};
    SceneObject& perso = sb.object("Perso");
    SceneObject& bout = sb.object("Perso/bout");
    game::PlayerDirection& pd = *bout.getComponent<game::PlayerDirection>();
    SceneObject* enemy = nullptr;
    SceneObject* arrow = nullptr;
    app::Autopilot::Policy policy;
    std::unique_ptr<app::Autopilot> pilot;

    // A standing brawler `gap` to the right of the player's torso, its AI stopped; the weapons
    // are put out of the way so that no take or fetch comes in between.
    void SetUp() override {
        sb.object("Batte").transform().setPosition(Vec3{18, 0.2f, 0});
        sb.object("Pistolet").transform().setPosition(Vec3{19, 0.2f, 0});
        sb.run(20); // the player stands
        pilot = std::make_unique<app::Autopilot>(sb.engine, 5, policy);
        sb.input->addSource(*pilot);
    }
    void TearDown() override { sb.input->removeSource(*pilot); }

    void bringEnemy(float gap) {
        SceneObject* t = sb.content->findTemplate("templates/enemies/02-brawler.json");
        ASSERT_TRUE(t);
        const Vec2 me = bout.transform().position().xy();
        enemy = &sb.scene().instantiate(*t, Vec3{me.x + gap, 0, 0}, 0);
        SceneObject* torso = enemy->child("bout");
        torso->getComponent<game::EnnemyDirection>()->cancelInvoke();
        arrow = torso->child("Fleche");
        ASSERT_TRUE(arrow);
        sb.run(15); // it lands and stands
    }
    // The arrow shown as a prepared kick shows it: its tip along `way`.
    void showArrow(Vec2 way) {
        arrow->setActive(true);
        const float angle = std::atan2(way.y, way.x) * 180 / std::numbers::pi_v<float>;
        arrow->transform().setRotation(angle - 90);
    }
    Vec2 atPlayer() const {
        const Vec2 from = enemy->child("bout")->transform().position().xy();
        return (bout.transform().position().xy() - from).normalized();
    }
    // The kick button lit or dimmed, as the screen shows it, with the mana for a kick.
    void holdKick(bool lit) {
        pd.ManaPoint = 3;
        pd.CooldownKick = lit ? 0 : 100000;
        if (pd.BoutonBas)
            pd.BoutonBas->setEnabled(lit);
    }
    // Frames until the stick points away from the enemy (to the left), or -1.
    int framesToStepBack(int within) {
        for (int f = 1; f <= within; ++f) {
            holdKick(false);
            sb.run(1);
            if (pilot->stick().x < -0.5f)
                return f;
        }
        return -1;
    }
};

// A kick coming at the torso: the pilot goes on as before for a reaction time (0.25 to 0.4 s,
// 13 to 20 frames of 0.02 s), then steps back, whether the kicker is in reach or a few steps
// off, as long as its own kick is not lit.
TEST_F(AutopilotArrow, AKickComingIsSteppedBackFromAfterAReactionTime) {
    bringEnemy(4.5f);
    holdKick(false);
    sb.run(5);
    EXPECT_GT(pilot->stick().x, 0.5f) << "walks at the enemy before any arrow";
    showArrow(atPlayer());
    const int f = framesToStepBack(40);
    EXPECT_GE(f, 12) << "no reaction before a person's reaction time";
    EXPECT_LE(f, 21) << "the reaction comes within 0.4 s";
    EXPECT_EQ(pilot->dodges(), 1);
}

TEST_F(AutopilotArrow, InReachWithoutTheKickItStepsBackRatherThanPushing) {
    bringEnemy(2.2f);
    showArrow(atPlayer());
    EXPECT_GT(framesToStepBack(25), 0);
}

// An arrow pointing up, past the player's torso, or shown by an enemy far off, is no threat.
TEST_F(AutopilotArrow, AnArrowClearOfThePilotIsLeftAlone) {
    bringEnemy(4.5f);
    showArrow({0, 1});
    EXPECT_EQ(framesToStepBack(40), -1);
    EXPECT_EQ(pilot->dodges(), 0);
}

// The dash follows the arrow: the step back goes on a little after the arrow goes out, then the
// pilot walks in again.
TEST_F(AutopilotArrow, TheStepBackOutlastsTheArrowByTheDash) {
    bringEnemy(4.5f);
    showArrow(atPlayer());
    ASSERT_GT(framesToStepBack(25), 0);
    arrow->setActive(false);
    holdKick(false);
    sb.run(5);
    EXPECT_LT(pilot->stick().x, -0.5f) << "still stepping back while the dash may run";
    bool walksIn = false;
    for (int f = 0; f < 30 && !walksIn; ++f) {
        holdKick(false);
        sb.run(1);
        walksIn = pilot->stick().x > 0.5f;
    }
    EXPECT_TRUE(walksIn) << "back to the fight once the dash is over";
}

// With its kick lit and the kicker in reach, the pilot kicks first: the kicker, hurt while
// preparing, drops its own kick.
TEST_F(AutopilotArrow, InReachWithTheKickLitItKicksFirst) {
    bringEnemy(2.2f);
    showArrow(atPlayer());
    const long before = pilot->presses();
    bool kicked = false;
    for (int f = 0; f < 30 && !kicked; ++f) {
        holdKick(true);
        sb.run(1);
        kicked = pilot->presses() > before;
        EXPECT_GE(pilot->stick().x, -0.5f) << "frame " << f << ": no step back with the kick lit";
    }
    EXPECT_TRUE(kicked);
}

// Dropped into a trench, the fighter stands beside its far wall, whose top is at the torso's
// height: that is a step to kick up and over, not a floor it leans past the edge of (taking it
// for the floor under its feet, it pushed against the wall for good).
TEST_F(AutopilotArrow, ATrenchWallAtTheTorsoIsKickedOver) {
    bringEnemy(16); // far off beyond the wall: the pilot walks that way
    arrow->setActive(false);
    const Vec2 me = bout.transform().position().xy();
    SceneObject& wall = sb.scene().createObject("Bord");
    wall.setTag(tags::Sol);
    wall.transform().setPosition(Vec3{me.x + 0.25f + 1.5f, me.y - 0.3f - 0.6f, 0});
    wall.addComponent<BoxCollider>().setSize({3, 1.2f});
    bool over = false;
    for (int f = 0; f < 40 && !over; ++f) {
        holdKick(true);
        const long before = pilot->presses();
        sb.run(1);
        over = pilot->presses() > before && pilot->stick().y > 0.8f;
    }
    EXPECT_TRUE(over) << "the kick up and over the wall";
}

} // namespace
