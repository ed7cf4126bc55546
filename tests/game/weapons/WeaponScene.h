// A hand-built scene for the weapon rules, on top of the combat tests' scene (no gravity,
// "Main Camera" with its audio, camera and slow motion, a silent audio history): a fighter
// with a second hand, the two hit-effect objects, and weapons, bullets and targets made
// to measure. Contacts are handed to the components directly where a case needs exact
// values; real flights go through the physics.
#pragma once

#include "CombatScene.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PointEffector.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/ImpactEffect.h"
#include "game/objects/DestroyInTime.h"
#include "game/objects/DestroyOnHit.h"
#include "game/weapons/WeaponHold.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <vector>

namespace weapons_test {

using namespace engine;
using combat_test::contactWith;
using combat_test::Fighter;

struct WeaponScene : combat_test::CombatScene {
    SceneObject& effectAlly = effect("Effect Ally", 13);
    SceneObject& effectEnnemy = effect("Effect Ennemy", 14);

    SceneObject& effect(const char* name, int layer) {
        SceneObject& o = scene().createObject(name);
        o.setLayer(layer);
        o.setActive(false);
        o.addComponent<game::ImpactEffect>();
        o.addComponent<CircleCollider>().setTrigger(true);
        o.addComponent<PointEffector>();
        return o;
    }

    // A fighter whose hand ("main") and second hand are bodies of their own.
    struct Holder : Fighter {
        SceneObject* hand = nullptr;
        SceneObject* hand2 = nullptr;
        Holder(WeaponScene& s, const char* name, bool player, float x)
            : Fighter(s, name, player, x) {
            const int layer = player ? 9 : 12;
            auto limb = [&](const char* n, Vec2 at) {
                SceneObject& o = s.scene().createObject(n, bout);
                o.setLayer(layer);
                o.transform().setLocalPosition(Vec3{at, 0});
                o.addComponent<RigidBody>().setMass(0.1f);
                return &o;
            };
            hand = limb("main", {0.6f, 0.2f});
            hand2 = limb("main 2", {-0.6f, 0.2f});
            pd->rb = hand->getComponent<RigidBody>();
            pd->mainSecondaire = hand2->getComponent<RigidBody>();
            pd->speed = 0;
        }
    };

    // A weapon: body, box collider, hinge with limits, weapon component. `melee` or firearm.
    game::arme& weapon(const char* name, bool firearm, Vec2 at = {5, 0}) {
        SceneObject& o = scene().createObject(name);
        o.setTag("arme");
        o.transform().setPosition(Vec3{at, 0});
        auto& body = o.addComponent<RigidBody>();
        body.setMass(0.5f);
        o.addComponent<BoxCollider>().setSize({0.2f, 1.2f});
        auto& hinge = o.addComponent<HingeJoint>();
        hinge.setEnabled(false);
        hinge.setLimits({-70, 70});
        o.addComponent<SpriteRenderer>();
        auto& a = o.addComponent<game::arme>();
        a.rangeWeapon = firearm;
        a.speed = 10;
        a.apparanceGun = o.getComponent<SpriteRenderer>();
        a.ShootSound = ClipLibrary::builtIn().ref("shot1");
        a.NoBulletSound = ClipLibrary::builtIn().ref("empty");
        a.colSolSound = ClipLibrary::builtIn().ref("clash1");
        a.colArmeSound1 = a.colArmeSound2 = a.colArmeSound3 = ClipLibrary::builtIn().ref("clash2");
        a.colStickmanSound = a.colStickmanSound2 = a.colStickmanSound3 =
            ClipLibrary::builtIn().ref("hit1");
        a.colWooshSound1 = a.colWooshSound2 = a.colWooshSound3 = a.colWooshSound4 =
            a.colWooshSound5 = ClipLibrary::builtIn().ref("woosh1");
        return a;
    }

    // A pooled bullet as the bullet template makes it: body, solid circle, bullet, damage
    // zone, vanish-on-contact with bounce, step timer. Inactive, far away.
    game::bullet& pooledBullet(const char* name = "Balle", int life = 100) {
        SceneObject& o = scene().createObject(name);
        o.transform().setPosition(Vec3{0, -100, 0});
        auto& body = o.addComponent<RigidBody>();
        body.setMass(0.1f);
        body.setGravityScale(0);
        body.setFastBody(true);
        o.addComponent<CircleCollider>().setRadius(0.08f);
        auto& b = o.addComponent<game::bullet>();
        b.impactPowerAlly = effectAlly;
        b.impactPowerEnnemy = effectEnnemy;
        b.ImpactSound = ClipLibrary::builtIn().ref("clash1");
        b.ImpactSoundJoueur = ClipLibrary::builtIn().ref("hit1");
        auto& zone = o.addComponent<game::ColideResetJump>();
        zone.Damage = true;
        auto& vanish = o.addComponent<game::DestroyOnHit>();
        vanish.Bullet = true;
        o.addComponent<game::DestroyInTime>().timeToDesactive = life;
        o.setActive(false);
        return b;
    }

    std::size_t soundsOf(const char* clip) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < audio->historySize(); ++i)
            if (const PlayedSound& p = audio->played(i); p.clip && p.clip->name() == clip)
                ++n;
        return n;
    }
};

} // namespace weapons_test
