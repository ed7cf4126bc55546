// The sandbox, headless with the real content, played by the input script
// inputs/kick-enemy-then-death-zone.jsonl at the executable's headless frame rate (the same
// run as `ragdoll-brawl --headless --input` of that script): the player kicks the standing
// enemy until it dies, then walks into the instant-death zone. Writes the run's trace to
// death-scenario-trace.jsonl in a temporary folder of its own and checks the order of
// events in it; the folder is kept, and named, when a check fails.
// A second case gives the enemy the pistol, as a take does, and checks the drop at death.
#include "Sandbox.h"
#include "tests/TempDir.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace engine;
using testing_support::Sandbox;

namespace {

// What a take does, for an enemy that has no AI to take a weapon yet.
void holdWeapon(game::PlayerDirection& pd, SceneObject& weapon) {
    auto* a = weapon.getComponent<game::arme>();
    auto* joint = weapon.getComponent<HingeJoint>();
    ASSERT_TRUE(a && joint);
    pd.PosArme = true;
    a->Equiped = true;
    a->Porteur = pd;
    weapon.setTag("Untagged");
    weapon.setLayer(pd.Ally ? 13 : 14);
    pd.JointArme = joint;
    pd.RangeWeapon = a;
    weapon.setActive(false);
    joint->setConnectedBody(pd.rb.get());
    weapon.transform().setPosition(pd.rb->object().transform().position());
    joint->setEnabled(true);
    joint->setUseLimits(true);
    weapon.setActive(true);
    if (a->rangeWeapon)
        weapon.getComponent<Collider>()->setEnabled(false); // a held firearm does not collide
}

struct Row {
    std::int64_t step;
    float enemyLife;
    int deathTime;
    int counter;
    bool enemyAlive;
    int weaponLayer;
    bool weaponEquiped, weaponCollides;
    float headAlpha;
    int headLayer;
    float playerLife;
    float timeScale;
    bool panel;
};

} // namespace

namespace {

constexpr float kEnemyLife = 40;

// Plays the script; with `armed` the enemy holds the pistol from the start, as a take
// leaves it (the sandbox's enemy has no AI to take one), so its death drops it.
void kickToDeathThenDeathZone(bool armed) {
    SCOPED_TRACE(armed ? "enemy holds the pistol" : "the executable's run");
    Sandbox s("sandbox", 1);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.load(std::string(RB_CONTENT_DIR) +
                                "/../tests/game/combat/inputs/kick-enemy-then-death-zone.jsonl",
                            error))
        << error;
    s.input->addSource(script);

    SceneObject& enemy = s.object("Ennemy");
    auto& enemyLife = *enemy.getComponent<game::UnitLife>();
    auto& playerLife = *s.object("Perso").getComponent<game::UnitLife>();
    SceneObject& pistol = s.object("Pistolet");
    SceneObject& panel = s.object("Main Camera/Death Option");
    Handle<SceneObject> enemyHandle(enemy);
    Handle<SpriteRenderer> head(*s.object("Ennemy/bout/Tete").getComponent<SpriteRenderer>());
    Handle<SceneObject> headObject(s.object("Ennemy/bout/Tete"));
    if (armed)
        holdWeapon(*s.object("Ennemy/bout").getComponent<game::PlayerDirection>(), pistol);
    EXPECT_EQ(game::WorldVar::Ennemy, 1);
    // Kicks hurt by their contacts only (a kick hitbox on a body part, 5 to 15 a blow), and
    // leaning on the enemy does not hurt it: a weakened enemy falls to a handful of kicks.
    enemyLife.MaxHp = kEnemyLife;

    std::vector<Row> rows;
    TempDir dir("rb-death-scenario");
    struct KeepOnFailure {
        TempDir& dir;
        ~KeepOnFailure() {
            if (::testing::Test::HasFailure()) {
                dir.keep();
                std::printf("the trace is kept in %s\n", dir.path().c_str());
            }
        }
    } keepOnFailure{dir};
    std::ofstream trace(
        dir.file(armed ? "death-scenario-armed-trace.jsonl" : "death-scenario-trace.jsonl"));
    std::int64_t lastStep = -1;
    const std::int64_t frames = script.length();
    for (std::int64_t f = 0; f < frames; ++f) {
        s.engine.runFrame(1.0f / 60);
        const Time& t = s.engine.time();
        if (t.fixedStepCount == lastStep)
            continue;
        lastStep = t.fixedStepCount;
        const bool alive = static_cast<bool>(enemyHandle);
        auto* weapon = pistol.getComponent<game::arme>();
        Row r{t.fixedStepCount,
              alive ? enemyLife.MaxHp : 0,
              alive ? enemyLife.DeathTime : 0,
              game::WorldVar::Ennemy,
              alive,
              pistol.layer(),
              weapon->Equiped,
              pistol.getComponent<Collider>()->enabled(),
              head ? head->color.a : 0,
              headObject ? headObject->layer() : -1,
              playerLife.MaxHp,
              t.timeScale,
              panel.activeSelf()};
        rows.push_back(r);
        char line[400];
        std::snprintf(line, sizeof line,
                      "{\"step\":%lld,\"enemy\":%s,\"enemyLife\":%.2f,\"DeathTime\":%d,"
                      "\"WorldVar.Ennemy\":%d,\"pistol\":{\"layer\":%d,\"Equiped\":%s,"
                      "\"collider\":%s,\"position\":[%.2f,%.2f]},\"headAlpha\":%.2f,"
                      "\"headLayer\":%d,\"playerLife\":%.2f,\"playerX\":%.2f,\"enemyX\":%.2f,"
                      "\"timeScale\":%g,"
                      "\"Death Option\":%s}\n",
                      static_cast<long long>(r.step), alive ? "true" : "null", r.enemyLife,
                      r.deathTime, r.counter, r.weaponLayer, r.weaponEquiped ? "true" : "false",
                      r.weaponCollides ? "true" : "false", pistol.transform().position().x,
                      pistol.transform().position().y, r.headAlpha, r.headLayer, r.playerLife,
                      s.object("Perso/bout").transform().position().x,
                      alive ? s.object("Ennemy/bout").transform().position().x : 0, r.timeScale,
                      r.panel ? "true" : "false");
        trace << line;
    }
    s.input->removeSource(script);
    ASSERT_FALSE(rows.empty());

    // The enemy's life falls under the kicks, then the death sequence runs once.
    auto firstWhere = [&](auto pred) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (pred(rows[i]))
                return i;
        return std::nullopt;
    };
    auto hurt = firstWhere([](const Row& r) { return r.enemyLife < kEnemyLife; });
    auto dead = firstWhere([](const Row& r) { return r.enemyAlive && r.enemyLife < 0; });
    auto gone = firstWhere([](const Row& r) { return !r.enemyAlive; });
    auto zoneDeath = firstWhere([](const Row& r) { return r.playerLife < 0; });
    ASSERT_TRUE(hurt && dead && gone && zoneDeath);
    int lifeDrops = 0;
    for (std::size_t i = *hurt; i <= *dead; ++i)
        lifeDrops += rows[i].enemyLife < rows[i - 1].enemyLife ? 1 : 0;
    EXPECT_GE(lifeDrops, 3) << "several hits before death";
    std::printf("enemy hurt at step %lld, dead at %lld, destroyed at %lld; player killed by "
                "the zone at %lld\n",
                static_cast<long long>(rows[*hurt].step), static_cast<long long>(rows[*dead].step),
                static_cast<long long>(rows[*gone].step),
                static_cast<long long>(rows[*zoneDeath].step));

    // The blow lands during a step; the next step's life check runs the death sequence:
    // counter 0, body limp and translucent on the corpse layer.
    ASSERT_LT(*dead + 1, rows.size());
    const Row& hit = rows[*dead];
    const Row& d = rows[*dead + 1];
    EXPECT_EQ(hit.counter, 1);
    EXPECT_FLOAT_EQ(hit.headAlpha, 1);
    EXPECT_EQ(d.counter, 0);
    EXPECT_EQ(d.deathTime, 1);
    if (armed) { // dropped, collidable on the enemy's released layer
        EXPECT_TRUE(hit.weaponEquiped);
        EXPECT_FALSE(d.weaponEquiped);
        EXPECT_EQ(d.weaponLayer, 16);
        EXPECT_TRUE(d.weaponCollides) << "a dropped firearm collides again";
    }
    EXPECT_FLOAT_EQ(d.headAlpha, 0.5f);
    EXPECT_EQ(d.headLayer, 17);
    for (std::size_t i = *dead + 1; i < *gone; ++i)
        EXPECT_EQ(rows[i].counter, 0);

    // Destroyed at its final stage, the 201st step below 0.
    EXPECT_EQ(rows[*gone].step - hit.step, 201);
    EXPECT_EQ(rows[*gone - 1].deathTime, 200);

    // Then the player walks into the instant-death zone: life -1, and on the 101st step
    // below 0 the game stops on the revive panel.
    EXPECT_GT(*zoneDeath, *dead) << "after the fight";
    EXPECT_FLOAT_EQ(rows[*zoneDeath].playerLife, -1);
    const Row& last = rows.back();
    EXPECT_EQ(last.step - rows[*zoneDeath].step, 101);
    EXPECT_FLOAT_EQ(last.timeScale, 0);
    EXPECT_TRUE(last.panel);
    EXPECT_TRUE(s.object("Main Camera/Death Option/Revive").activeSelf());
    EXPECT_GT(s.object("Perso/bout").transform().position().x, 22);
}

} // namespace

TEST(DeathScenario, KickTheEnemyToDeathThenWalkIntoTheDeathZone) {
    kickToDeathThenDeathZone(false);
}

TEST(DeathScenario, TheSameWithTheEnemyHoldingThePistol) {
    kickToDeathThenDeathZone(true);
}

TEST(DeathScenario, EnemyDeathDropsTheHeldPistolCollidableAtTheHand) {
    Sandbox s("sandbox", 1);
    s.run(30);
    auto& pd = *s.object("Ennemy/bout").getComponent<game::PlayerDirection>();
    SceneObject& pistol = s.object("Pistolet");
    holdWeapon(pd, pistol);
    s.run(5);
    auto* weapon = pistol.getComponent<game::arme>();
    auto* joint = pistol.getComponent<HingeJoint>();
    ASSERT_EQ(joint->connectedBody(), pd.rb.get());
    EXPECT_FALSE(pistol.getComponent<Collider>()->enabled());
    weapon->SlowActive = true;
    weapon->Sound = false; // keeps the contact section out of the drop step, so the
                           // countdown read below is the drop's own

    s.object("Ennemy").getComponent<game::UnitLife>()->MaxHp = -1;
    s.run(1);
    EXPECT_FALSE(pd.PosArme);
    EXPECT_FALSE(weapon->Equiped);
    EXPECT_FALSE(weapon->SlowActive);
    EXPECT_EQ(weapon->TimeStopDegat, 3);
    EXPECT_EQ(pistol.layer(), 16) << "released by an enemy";
    EXPECT_TRUE(pistol.getComponent<Collider>()->enabled()) << "a dropped firearm collides";
    EXPECT_FALSE(joint->enabled());
    EXPECT_FALSE(joint->useLimits());
    EXPECT_EQ(joint->connectedBody(), nullptr);
    EXPECT_TRUE(pistol.activeSelf());
    const Vec3 hand = pd.rb->object().transform().position();
    EXPECT_LT((pistol.transform().position() - hand).magnitude(), 0.5f) << "dropped at the hand";
}
