// Fast shots against thin things, with the real bullet and shell templates and the real
// fighter: at every speed a firearm of the roster gives its shot (read from the rack of the
// armoury scene: ShootPower / the mass of the projectile it fires), and at the fastest a
// bounce can reach, from several angles, a shot never passes a 0.2-unit wall or a
// fighter's arm without meeting it. A sensor (trigger) bullet enters every trigger on its
// path: the wall's, and the arm's, where its damage zone takes the fighter's life.
#include "Sandbox.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/Hp.h"
#include "game/combat/UnitLife.h"
#include "game/objects/DestroyOnHit.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using testing_support::Sandbox;

namespace {

// Counts what touches its object: solid contacts and trigger enters.
class Touches : public Component {
public:
    int contacts = 0, triggers = 0;
    std::string last;
    void onContactBegin(const Contact& c) override {
        ++contacts;
        last = c.otherObject ? c.otherObject->name() : "";
    }
    void onTriggerEnter(Collider& other) override {
        ++triggers;
        last = other.object().name();
    }
};

struct Projectile {
    std::string weapon; // the rack's firearm that fires it
    std::string object; // a pooled projectile of the scene of the same template
    float speed;        // units per second, fired by the player
};

// The roster's shots: each firearm on the rack, the projectile its pool holds (its own
// shells when it names them, else the scene's bullets) and the speed it gives it.
std::vector<Projectile> rosterShots() {
    Sandbox s("armoury", 1);
    std::vector<Projectile> shots;
    std::vector<game::arme*> weapons;
    s.scene().findObjectsOfType(weapons, true);
    for (game::arme* a : weapons) {
        if (!a->rangeWeapon || a->object().name().find("Ratelier") == std::string::npos)
            continue;
        std::string pooled = "Balle 1";
        if (!a->BulletStock.empty() && a->BulletStock[0])
            pooled = a->BulletStock[0]->name();
        const float mass = s.object(pooled).getComponent<RigidBody>()->mass();
        shots.push_back({a->object().name(), pooled, a->ShootPower / mass});
    }
    return shots;
}

enum class Target { Wall, Arm };

struct Case {
    Projectile shot;
    Target target;
    bool sensor;
    float degrees;
};

std::string describe(const Case& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%s) at %.0f units/s, %.0f degrees, %s bullet on %s",
                  c.shot.weapon.c_str(), c.shot.object.c_str(), c.shot.speed, c.degrees,
                  c.sensor ? "sensor" : "solid",
                  c.target == Target::Wall ? "a 0.2 wall" : "an arm");
    return text;
}

// Fires the case's projectile as a player's weapon does, from 3 units before the target's
// middle, and follows it for as long as it needs to fly 6 units (at least 10 steps).
void shoot(const Case& c) {
    SCOPED_TRACE(describe(c));
    Sandbox s("armoury", 1);
    s.run(1);
    const Vec2 dir = rotate({1, 0}, c.degrees);
    SceneObject& enemy = s.object("Ennemy Miroir");
    auto& life = *enemy.getComponent<game::UnitLife>();

    SceneObject* target = nullptr;
    Vec2 middle;
    if (c.target == Target::Wall) {
        // Static scenery high above the hall, its thin side across the shot.
        middle = {-20, 40};
        target = &s.scene().createObject("Mur Fin");
        target->transform().setPosition(Vec3{middle, 0});
        target->transform().setRotation(c.degrees);
        target->addComponent<BoxCollider>().setSize({0.2f, 6});
    } else {
        target = &s.object("Ennemy Miroir/bout/Bras");
        middle = target->transform().position().xy();
    }
    auto& touches = target->addComponent<Touches>();

    SceneObject& b = s.object(c.shot.object);
    b.getComponent<CircleCollider>()->setTrigger(c.sensor);
    b.getComponent<game::bullet>()->joueurBullet = true;
    b.getComponent<game::ColideResetJump>()->DamageNum = 15;
    b.setLayer(15);
    b.transform().setPosition(Vec3{middle - dir * 3, 0});
    b.transform().setRotation(angleOf(dir) - 90);
    b.setActive(true);
    auto& body = *b.getComponent<RigidBody>();
    body.setVelocity(dir * c.shot.speed);

    // A sensor's enter may come one step after the overlap, when Box2D pairs the two.
    const int steps = std::max(10, static_cast<int>(std::ceil(6 / (c.shot.speed * 0.02f))) + 2);
    bool passed = false;
    for (int i = 0; i < steps && !touches.contacts && !touches.triggers; ++i) {
        s.run(1);
        // A solid shot's middle may not get beyond the target's far face untouched.
        const float along = dot(b.transform().position().xy() - middle, dir);
        passed = passed || (b.activeSelf() && along > 0.1f && !touches.contacts);
    }
    if (c.sensor) {
        EXPECT_EQ(touches.triggers, 1) << "the target saw the sensor pass";
        EXPECT_EQ(touches.contacts, 0);
    } else {
        EXPECT_FALSE(passed) << "flew through";
    }
    s.run(1);
    if (c.target == Target::Wall) {
        if (!c.sensor) {
            EXPECT_EQ(touches.contacts, 1) << "met the wall";
            EXPECT_FALSE(b.activeSelf()) << "and vanished on it";
        }
        return;
    }
    // A solid shot is spent on the arm or on a part in front of it on this line; a sensor
    // hurts through every part it crosses.
    const float lost = 100 - life.MaxHp;
    EXPECT_GE(lost, 15) << "the damage zone took its 15 from the fighter";
    if (!c.sensor) {
        EXPECT_FALSE(b.activeSelf());
        EXPECT_LT(lost, 30) << "one shot, one hit";
    }
}

} // namespace

TEST(Tunnelling, FastShotsMeetThinWallsAndLimbsAndSensorsEnterTheirTriggers) {
    std::vector<Projectile> shots = rosterShots();
    ASSERT_EQ(shots.size(), 5u) << "pistol, revolver, rifle, heavy gun, bullet-time gun";
    float fastest = 0;
    for (const Projectile& p : shots)
        fastest = std::max(fastest, p.speed);
    EXPECT_NEAR(fastest, 60, 1e-3f) << "the heavy gun's shell";
    // The fastest any shot flies: a bullet turned loose at the top speed of 40 and sent
    // straight back by a second mirror, 1.7 times faster.
    shots.push_back(
        {"a bounce", "Balle 1", game::DestroyOnHit::kLooseMax * -game::DestroyOnHit::kSendBack});

    for (const Projectile& p : shots)
        for (Target target : {Target::Wall, Target::Arm})
            for (bool sensor : {false, true})
                for (float degrees : {0.0f, 25.0f, -40.0f, -70.0f, 180.0f})
                    shoot({p, target, sensor, degrees});
}
