/*
 * Fires bullets from a pool on a repeating timer. The start gathers the scene's bullets, and each
 * tick reuses the first one that is switched off: it is placed at the turret, switched on and
 * pushed. Nothing here switches a bullet off again, so the supply depends on bullets being
 * deactivated elsewhere.
 */
#include "game/weapons/Tourelle.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <algorithm>

namespace game {

void Tourelle::describe(engine::FieldTable<Tourelle>& t) {
    using T = Tourelle;
    t.field("gunTest", &T::gunTest, "not read")
        .field("BulletStock", &T::BulletStock, "every bullet of the scene, taken at start")
        .field("dir", &T::dir, "not read")
        .field("source", &T::source, "plays the shot; defaults to the camera's source")
        .field("ShootSound", &T::ShootSound)
        .field("ShootPowe", &T::ShootPowe, "impulse given to each bullet")
        .field("timeShoot", &T::timeShoot, "seconds between shots");
}

void Tourelle::onStart() {
    std::vector<bullet*> found;
    // Inactive bullets must be included, since those are the ones ready to fire.
    scene().findObjectsOfType(found, true);
    BulletStock.assign(found.begin(), found.end());
    if (!source)
        if (engine::SceneObject* cam = scene().find(names::MainCamera))
            source = cam->getComponent<engine::AudioSource>();
    // A period of 0 would fire every frame; the rhythm is a designer value above that.
    invokeRepeating("autoShoot", kFirstShot, timeShoot, [this] { autoShoot(); });
}

void Tourelle::autoShoot() {
    // The timer is not cancelled here, so an inactive turret merely skips its ticks.
    if (!object().activeInHierarchy())
        return;
    bullet* shot = nullptr;
    // A bullet's own active flag marks it as taken; no separate list of free bullets is kept.
    for (auto& b : BulletStock)
        if (b && !b->object().activeSelf()) {
            shot = b.get();
            break;
        }
    if (!shot)
        return; // every bullet is in flight: this tick fires nothing
    engine::SceneObject& b = shot->object();
    // Layer and pose are set before activation, so the bullet does not come alive where it was
    // last left.
    b.setLayer(layers::EnemyShot);
    b.transform().setPosition(object().transform().position());
    b.transform().setRotation(object().transform().rotation());
    b.setActive(true);
    if (auto* body = b.getComponent<engine::RigidBody>()) {
        // A pooled body keeps the velocity it had when it was switched off.
        body->setVelocity({0, 0});
        body->setAngularVelocity(0);
        // The push goes along the bullet's negative y axis, which is straight down at zero
        // rotation.
        body->addImpulse(engine::rotate({0, -ShootPowe}, b.transform().rotation()));
    }
    if (source) {
        const float d2 = engine::sqrDistance(source->object().transform().position().xy(),
                                             object().transform().position().xy());
        // The shot is heard within 40 units (1600 squared). Volume is 1 / d2 capped at 0.4: 0.25
        // at 2 units, 0.01 at 10. The zero case avoids a division by zero.
        if (d2 < 1600)
            source->playOneShot(ShootSound, d2 > 0 ? std::min(1 / d2, 0.4f) : 0.4f);
    }
}

} // namespace game
