// The autopilot against an enemy's telegraphed kick, in the duel arena with the real
// templates: the enemy's schedules are stopped and its arrow is switched on by hand, as the
// screen would show it, so only what the pilot sees decides what it does.
#include "Sandbox.h"

#include "app/Autopilot.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/weapons/Tourelle.h"
#include "game/weapons/arme.h"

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

// Firearms and turrets in the same arena: the scene's bullets, which every gun and turret
// fires, are laid in first (the arena has none of its own).
class AutopilotFire : public AutopilotArrow {
protected:
    std::vector<SceneObject*> bullets;
    float life() const { return perso.getComponent<game::UnitLife>()->MaxHp; }
    float x() const { return bout.transform().position().x; }
    void layBullets(int n) {
        SceneObject* t = sb.content->findTemplate("templates/bullets/bullet.json");
        ASSERT_TRUE(t);
        for (int i = 0; i < n; ++i)
            bullets.push_back(&sb.scene().instantiate(*t, Vec3{-60, -30, 0}, 0));
    }
    // A turret firing straight down from `height` above the torso, `ahead` to its right, every
    // 1.5 s: the tightest rhythm to cross in (the levels' turrets fire every 3 s).
    SceneObject& hangTurret(float ahead, float height) {
        SceneObject* t = sb.content->findTemplate("templates/props/turret.json");
        EXPECT_TRUE(t);
        const Vec2 me = bout.transform().position().xy();
        SceneObject& made = sb.scene().instantiate(*t, Vec3{me.x + ahead, me.y + height, 0}, 0);
        made.getComponent<game::Tourelle>()->timeShoot = 1.5f;
        return made;
    }
    // Bullets that came on this frame near `at`.
    int shotsFrom(Vec2 at, std::vector<char>& was) const {
        int n = 0;
        was.resize(bullets.size());
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            const bool on = bullets[i]->activeInHierarchy();
            if (on && !was[i] && (bullets[i]->transform().position().xy() - at).magnitude() < 1)
                ++n;
            was[i] = on;
        }
        return n;
    }
    // The pistol laid at the player's feet and taken by the pilot.
    game::arme& takePistol() {
        SceneObject& gun = sb.object("Pistolet");
        const Vec2 me = bout.transform().position().xy();
        gun.transform().setPosition(Vec3{me.x + 0.6f, me.y - 1.1f, 0});
        for (int f = 0; f < 120 && !pd.PosArme; ++f)
            sb.run(1);
        EXPECT_TRUE(pd.PosArme) << "the pilot takes the pistol at its feet";
        return *gun.getComponent<game::arme>();
    }
};

// A turret over the walkway to an enemy far off: the pilot stops beside its line of fire, goes
// in only in the gap after a shot has gone by, and comes through unhurt. (Walking on through, it
// was hit on about half the crossings, and a turret's shot can carry the player's own damage.)
TEST_F(AutopilotFire, ATurretsLineIsCrossedInTheGapAfterAShot) {
    layBullets(8);
    SceneObject& turret = hangTurret(5, 5);
    bringEnemy(16);
    arrow->setActive(false);
    const float line = turret.transform().position().x;
    const Vec2 muzzle = turret.transform().position().xy();
    const float before = life();
    std::vector<char> was;
    float sinceShot = 1e9f, enteredAfter = -1;
    bool waited = false, in = false;
    for (int f = 0; f < 600 && x() < line + 1.5f; ++f) {
        holdKick(false);
        sb.run(1);
        sinceShot = shotsFrom(muzzle, was) > 0 ? 0 : sinceShot + 0.02f;
        const float gap = line - x();
        waited = waited || (gap > 0.55f && gap < 2.5f && pilot->stick().x == 0);
        if (!in && std::abs(gap) <= 0.55f && enteredAfter < 0)
            enteredAfter = sinceShot;
        in = std::abs(gap) <= 0.55f;
    }
    EXPECT_GT(x(), line + 1.5f) << "through in the end";
    EXPECT_TRUE(waited) << "stopped beside the line";
    EXPECT_GE(enteredAfter, 0.25f) << "not into a shot on its way down";
    EXPECT_LE(enteredAfter, 0.8f) << "in the gap after one, not just before the next";
    EXPECT_EQ(life(), before) << "no shot landed";
}

// Low on life and keeping its distance from an enemy, the pilot would stand where it is: right
// under a turret, it steps out of the line of fire once it has seen the first shot come down.
TEST_F(AutopilotFire, OneStandingInALineStepsOutOfIt) {
    layBullets(8);
    bringEnemy(8);
    arrow->setActive(false);
    perso.getComponent<game::UnitLife>()->MaxHp = 30;
    const float line = hangTurret(0, 5).transform().position().x;
    for (int f = 0; f < 200; ++f) {
        holdKick(false);
        sb.run(1);
    }
    EXPECT_GT(std::abs(x() - line), 1.0f) << "out of the line";
    EXPECT_GE(life(), 25) << "hit by one shot at most, the one that showed the line";
}

// With a loaded pistol and an enemy 9 away, the pilot shoots from where it stands (the stick let
// go between aims) and its shots land; holding the stick on the enemy walked it into reach.
TEST_F(AutopilotFire, AGunIsFiredStandingWithoutClosingIn) {
    layBullets(12);
    takePistol();
    bringEnemy(9);
    arrow->setActive(false);
    game::UnitLife* enemyLife = enemy->getComponent<game::UnitLife>();
    ASSERT_TRUE(enemyLife);
    const float enemyBefore = enemyLife->MaxHp;
    const float enemyX = enemy->child("bout")->transform().position().x;
    float nearest = 1e9f;
    for (int f = 0; f < 200; ++f) {
        holdKick(false);
        sb.run(1);
        nearest = std::min(nearest, enemyX - x());
    }
    EXPECT_GT(nearest, 6) << "kept its distance";
    EXPECT_LT(enemyLife->MaxHp, enemyBefore) << "its shots landed";
}

// A gun that no longer fires (presses of "Shoot" and no shot leaving) is thrown at the enemy, so
// the hand is free for another weapon; a loaded one is kept.
struct GunCase {
    int rounds;
    bool thrown;
};
class AutopilotGun : public AutopilotFire, public ::testing::WithParamInterface<GunCase> {};

TEST_P(AutopilotGun, AnEmptyGunIsThrownALoadedOneKept) {
    layBullets(12);
    game::arme& gun = takePistol();
    gun.munition = GetParam().rounds;
    bringEnemy(6.5f);
    arrow->setActive(false);
    bool released = false;
    for (int f = 0; f < 250 && !released; ++f) {
        holdKick(false);
        sb.run(1);
        released = !pd.PosArme;
    }
    EXPECT_EQ(released, GetParam().thrown) << GetParam().rounds << " rounds";
}

INSTANTIATE_TEST_SUITE_P(Rounds, AutopilotGun,
                         ::testing::Values(GunCase{0, true}, GunCase{12, false}));

// The pistol caught fast on something with the floor gone from under the pilot and no mana to
// kick with: hanging there, it lets the gun go within a few seconds, on the way to the next
// trigger (with no floor under it, it counted nothing and hung over a pit's edge for good).
TEST_F(AutopilotFire, HangingByAWeaponOverNothingItLetsTheWeaponGo) {
    SceneObject& trigger = sb.scene().createObject("Declencheur");
    trigger.transform().setPosition(Vec3{-18, 1, 0});
    trigger.addComponent<game::TriggerAppaMonster>();
    game::arme& gun = takePistol();
    gun.object().getComponent<RigidBody>()->setBodyType(BodyType::Static);
    sb.object("Sol").setActive(false);
    sb.object("Terre").setActive(false);
    int hung = 0;
    for (; hung < 400 && pd.PosArme; ++hung) {
        pd.ManaPoint = 0;
        sb.run(1);
    }
    EXPECT_FALSE(pd.PosArme) << "still hanging by the gun after " << hung << " frames";
    EXPECT_GT(hung, 120) << "let go at once, not after hanging a while";
}

// An enemy up on a ledge too high to climb, with the next spawn trigger the other way: the
// pilot, getting nowhere at the wall under the ledge, goes on toward the trigger (it pushed at
// the wall for as long as the enemy stayed up there).
TEST_F(AutopilotArrow, BelowAnEnemyOutOfReachItGoesOnToTheGoal) {
    SceneObject& ledge = sb.scene().createObject("Corniche");
    ledge.setTag(tags::Sol);
    ledge.transform().setPosition(Vec3{8.5f, 1.6f, 0});
    ledge.addComponent<BoxCollider>().setSize({24, 3.2f});
    SceneObject& trigger = sb.scene().createObject("Declencheur");
    trigger.transform().setPosition(Vec3{-18, 1, 0});
    trigger.addComponent<game::TriggerAppaMonster>();
    SceneObject* t = sb.content->findTemplate("templates/enemies/02-brawler.json");
    ASSERT_TRUE(t);
    enemy = &sb.scene().instantiate(*t, Vec3{3, 3.3f, 0}, 0);
    enemy->child("bout")->getComponent<game::EnnemyDirection>()->cancelInvoke();
    auto* stands = enemy->child("bout")->getComponent<game::PlayerDirection>();
    float leftmost = 1e9f;
    for (int f = 0; f < 900; ++f) {
        stands->direction = {}; // it stays up there, out of reach
        sb.run(1);
        leftmost = std::min(leftmost, bout.transform().position().x);
    }
    ASSERT_GT(enemy->child("bout")->transform().position().y, 3) << "the enemy stayed up";
    EXPECT_LT(leftmost, -12) << "went on toward the trigger";
}

// An enemy's shot flying along the floor: one coming at the torso is ducked under (the stick
// held down) once it is about 0.3 s off; one flying away, or passing well above, is left alone.
struct ShotCase {
    const char* what;
    float from, height, speed; // where it starts (right of the torso, above it), its x speed
    bool ducks;
};
class AutopilotDuck : public AutopilotFire, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(AutopilotDuck, AShotAtTheTorsoIsDuckedUnder) {
    const ShotCase c = GetParam();
    layBullets(1);
    SceneObject& shot = *bullets[0];
    const Vec2 me = bout.transform().position().xy();
    shot.setLayer(layers::EnemyShot);
    shot.transform().setPosition(Vec3{me.x + c.from, me.y + c.height, 0});
    shot.setActive(true);
    shot.getComponent<RigidBody>()->setVelocity({c.speed, 0});
    int duckedAt = -1;
    for (int f = 0; f < 30 && duckedAt < 0 && shot.activeInHierarchy(); ++f) {
        holdKick(false);
        sb.run(1);
        if (pilot->stick().y < -0.9f)
            duckedAt = f;
    }
    EXPECT_EQ(duckedAt >= 0, c.ducks) << c.what;
    if (c.ducks) {
        EXPECT_GE(duckedAt, 3) << "not while the shot is still far off";
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, AutopilotDuck,
                         ::testing::Values(ShotCase{"at the torso", 10, 0, -25, true},
                                           ShotCase{"flying away", -2, 0, -25, false},
                                           ShotCase{"well above", 10, 3, -25, false}));

} // namespace
