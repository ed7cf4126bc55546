// The armoury scene, headless with the real content and a fixed seed, at the executable's
// headless frame rate (1/60 s), so each case is the same run as the command in README.md.
//
// The pistol: the player walks to the pistol, takes it, aims right at the standing enemy in
// its roofed corner and empties the gun into it (inputs/pistol-shoots-enemy.jsonl). Every
// bullet that reaches the enemy costs it exactly the bullet's damage, the pistol's Damage
// x 3 = 15, plus s2 x R / 20 when it strikes a leg that can kick; nothing else touches
// its life, and it dies on the hit that takes it below 0.
//
// The mirror trap: the turret fires level through a standing enemy (enemy shots do not meet
// enemy bodies) at the mirror wall; the mirror sends each shot straight back, 1.7 times
// faster and on the player's side, into that enemy.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/Hp.h"
#include "game/combat/UnitLife.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
using testing_support::Sandbox;

namespace {

// What touched one body part of a fighter: the bullet, when, and how fast it met the part.
struct PartHit {
    std::int64_t step;
    std::string part, bullet;
    int bulletLayer;
    int damageNum; // the bullet's damage as it struck
    bool joueurBullet;
    float s2;
    float legCost; // what the part's own hit receiver takes from a bullet (a kicking leg)
};

// Sits on a fighter's body part (hands too: they have no hit receiver, but a bullet's
// damage zone counts them) and notes every bullet that touches it.
class BulletProbe : public Component {
public:
    std::vector<PartHit>* hits = nullptr;
    void onContactBegin(const Contact& c) override {
        if (!c.otherObject || !c.otherObject->getComponent<game::bullet>())
            return;
        const float s2 = c.relativeVelocity.sqrMagnitude();
        float legCost = 0;
        if (auto* hp = object().getComponent<game::Hp>())
            if (hp->Kick && !hp->Kick->activeInHierarchy())
                legCost = s2 * hp->RatioDegat / 20;
        auto* zone = c.otherObject->getComponent<game::ColideResetJump>();
        hits->push_back({time().fixedStepCount, object().name(), c.otherObject->name(),
                         c.otherObject->layer(), zone ? zone->DamageNum : 0,
                         c.otherObject->getComponent<game::bullet>()->joueurBullet, s2, legCost});
    }
};

void probeParts(SceneObject& fighter, std::vector<PartHit>& hits) {
    std::vector<RigidBody*> parts;
    fighter.getComponentsInChildren(parts, true);
    for (RigidBody* part : parts)
        part->object().addComponent<BulletProbe>().hits = &hits;
}

void loadScript(InputScript& script, const char* name) {
    std::string error;
    ASSERT_TRUE(
        script.load(std::string(RB_CONTENT_DIR) + "/../tests/game/weapons/inputs/" + name, error))
        << error;
}

} // namespace

TEST(WeaponScenario, ThePistolCostsTheEnemyFifteenABulletUntilItDies) {
    Sandbox s("armoury", 1);
    InputScript script;
    loadScript(script, "pistol-shoots-enemy.jsonl");
    s.input->addSource(script);

    SceneObject& enemy = s.object("Ennemy");
    auto& life = *enemy.getComponent<game::UnitLife>();
    auto& gun = *s.object("Pistolet").getComponent<game::arme>();
    std::vector<PartHit> hits;
    probeParts(enemy, hits);
    const int damage = gun.Damage * 3;
    EXPECT_EQ(damage, 15) << "the pistol's player bullet";

    struct Row {
        std::int64_t step;
        float life;
        int munition;
    };
    std::vector<Row> rows;
    std::ofstream trace(std::filesystem::temp_directory_path() / "pistol-scenario-trace.jsonl");
    std::int64_t lastStep = -1;
    for (std::int64_t f = 0; f < script.length(); ++f) {
        s.engine.runFrame(1.0f / 60);
        const std::int64_t step = s.engine.time().fixedStepCount;
        if (step == lastStep)
            continue;
        lastStep = step;
        rows.push_back({step, life.MaxHp, gun.munition});
        char line[200];
        std::snprintf(line, sizeof line, "{\"step\":%lld,\"enemyLife\":%g,\"munition\":%d}\n",
                      static_cast<long long>(step), life.MaxHp, gun.munition);
        trace << line;
    }
    s.input->removeSource(script);

    EXPECT_TRUE(gun.Equiped) << "the player took the pistol";
    EXPECT_EQ(gun.munition, 0) << "and emptied it";

    // Every change of the enemy's life is the bullets that reached it on that step, and
    // only the player's pistol bullets reached it.
    int bulletsOnEnemy = 0;
    for (const PartHit& h : hits) {
        EXPECT_EQ(h.bulletLayer, 15) << h.bullet << " on " << h.part;
        EXPECT_TRUE(h.joueurBullet) << h.bullet << " on " << h.part;
        EXPECT_EQ(h.damageNum, damage) << h.bullet << " on " << h.part;
    }
    float previous = 100;
    std::int64_t deathStep = -1;
    for (const Row& r : rows) {
        if (deathStep < 0) {
            float expected = 0;
            for (const PartHit& h : hits)
                if (h.step == r.step) {
                    expected += static_cast<float>(damage) + h.legCost;
                    ++bulletsOnEnemy;
                }
            EXPECT_NEAR(previous - r.life, expected, 1e-3f) << "step " << r.step;
            if (r.life < 0)
                deathStep = r.step;
        } else {
            EXPECT_FLOAT_EQ(r.life, previous) << "a corpse loses no life, step " << r.step;
        }
        previous = r.life;
    }
    ASSERT_GE(deathStep, 0) << "the enemy died";
    EXPECT_EQ(bulletsOnEnemy, 7) << "100 - 7 x 15 = -5: the seventh hit kills";
    EXPECT_FLOAT_EQ(life.MaxHp, -5);
    std::printf("pistol: 12 shots fired, %d reached the enemy; dead at step %lld\n", bulletsOnEnemy,
                static_cast<long long>(deathStep));
}

TEST(WeaponScenario, TheMirrorSendsTheTurretsShotBackIntoItsOwnSide) {
    Sandbox s("armoury", 1);
    SceneObject& enemy = s.object("Ennemy Miroir");
    auto& life = *enemy.getComponent<game::UnitLife>();
    std::vector<PartHit> hits;
    probeParts(enemy, hits);
    const float mirrorX = s.object("Miroir").transform().position().x;

    // Follows the turret's first shot: out through the enemy, off the mirror, back into it.
    SceneObject* shot = nullptr;
    Vec2 out{}, back{};
    bool markerOut = false, markerBack = true;
    int layerOut = 0, layerBack = 0;
    float lifeAtBounce = -1;
    for (int i = 0; i < 200 && hits.empty(); ++i) {
        s.run(1);
        if (!shot)
            for (int n = 1; n <= 40 && !shot; ++n) {
                SceneObject& b = s.object("Balle " + std::to_string(n));
                if (b.activeSelf())
                    shot = &b;
            }
        if (!shot || !shot->activeSelf())
            continue;
        const Vec2 v = shot->getComponent<RigidBody>()->velocity();
        SceneObject* marker = shot->getComponent<game::bullet>()->trajectoire.get();
        if (v.x > 0.1f) {
            out = v;
            layerOut = shot->layer();
            markerOut = marker && marker->activeSelf();
        } else if (v.x < -0.1f && layerBack == 0) {
            back = v;
            layerBack = shot->layer();
            markerBack = marker && marker->activeSelf();
            lifeAtBounce = life.MaxHp;
        }
    }
    ASSERT_TRUE(shot) << "the turret fired";
    EXPECT_EQ(layerOut, 16) << "an enemy shot on the way out";
    EXPECT_TRUE(markerOut) << "showing its trajectory";
    EXPECT_NEAR(out.x, 30, 1e-3f) << "the turret's push on a 0.1 bullet";
    EXPECT_EQ(layerBack, 15) << "the mirror turned it to the player's side";
    EXPECT_FALSE(markerBack);
    EXPECT_NEAR(back.x, -1.7f * out.x, 0.05f) << "straight back, 1.7 times faster";
    EXPECT_NEAR(back.y, 0, 0.05f);
    EXPECT_FLOAT_EQ(lifeAtBounce, 100) << "it passed through the enemy untouched";

    ASSERT_EQ(hits.size(), 1u) << "the returning shot hits the enemy it passed";
    EXPECT_EQ(hits[0].bullet, shot->name());
    EXPECT_EQ(hits[0].bulletLayer, 15);
    EXPECT_LT(enemy.getComponentInChildren<game::Hp>()->object().transform().position().x, mirrorX);
    s.run(1);
    const int damage = shot->getComponent<game::ColideResetJump>()->DamageNum;
    EXPECT_EQ(damage, 5) << "a turret sets no damage: the template's";
    EXPECT_NEAR(life.MaxHp, 100 - damage - hits[0].legCost, 1e-3f);
    EXPECT_FALSE(shot->activeSelf()) << "spent on the enemy";
}
