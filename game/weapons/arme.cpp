#include "game/weapons/arme.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/ImpactEffect.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"

namespace game {

void arme::describe(engine::FieldTable<arme>& t) {
    using A = arme;
    t.field("Equiped", &A::Equiped, "held by someone")
        .field("speed", &A::speed, "pull of the held weapon along the aim")
        .field("speedCharge", &A::speedCharge, "drive of a melee weapon during a kick, units/s")
        .field("rb", &A::rb, "own body, found at creation")
        .field("direction", &A::direction, "last aim of the holder; firing direction")
        .field("Porteur", &A::Porteur, "the holder, kept after a release")
        .field("TimeStopDegat", &A::TimeStopDegat, "release countdown; free at 1")
        .field("impactPowerAlly", &A::impactPowerAlly, "\"Effect Ally\", found at creation")
        .field("impactPowerEnnemy", &A::impactPowerEnnemy, "\"Effect Ennemy\", found at creation")
        .field("trailSword", &A::trailSword, "optional swing trail")
        .field("stopRot", &A::stopRot, "a rotation freeze runs")
        .field("rotationTime", &A::rotationTime, "steps left of the rotation freeze")
        .field("collisionTime", &A::collisionTime, "steps before the next contact counts")
        .field("munition", &A::munition, "shots left")
        .field("rangeWeapon", &A::rangeWeapon, "a firearm")
        .field("ReloadTime", &A::ReloadTime, "reload delay, steps")
        .field("Reload", &A::Reload, "steps since the last shot")
        .field("Shoot", &A::Shoot, "a request to fire")
        .field("ShootPower", &A::ShootPower, "impulse of a fired bullet")
        .field("ParticleShoot", &A::ParticleShoot, "muzzle flash")
        .field("BulletStock", &A::BulletStock, "bullet pool")
        .field("source", &A::source, "plays the clips; defaults to the camera's source")
        .field("ShootSound", &A::ShootSound)
        .field("NoBulletSound", &A::NoBulletSound, "trigger pulled on an empty firearm")
        .field("colSolSound", &A::colSolSound)
        .field("colArmeSound1", &A::colArmeSound1)
        .field("colArmeSound2", &A::colArmeSound2)
        .field("colArmeSound3", &A::colArmeSound3)
        .field("colStickmanSound", &A::colStickmanSound)
        .field("colStickmanSound2", &A::colStickmanSound2)
        .field("colStickmanSound3", &A::colStickmanSound3)
        .field("colWooshSound1", &A::colWooshSound1)
        .field("colWooshSound2", &A::colWooshSound2)
        .field("colWooshSound3", &A::colWooshSound3)
        .field("colWooshSound4", &A::colWooshSound4)
        .field("colWooshSound5", &A::colWooshSound5)
        .field("Sound", &A::Sound, "contacts may sound and push; set every 0.6 s")
        .field("chanceTrow", &A::chanceTrow, "percent chance that an enemy throws it")
        .field("CamSys", &A::CamSys, "slow-motion controller, found at creation")
        .field("Cam2", &A::Cam2, "camera component, found at creation")
        .field("SlowActive", &A::SlowActive, "held by the player")
        .field("apparanceGun", &A::apparanceGun, "sprite, flipped toward the aim")
        .field("ShockValue", &A::ShockValue, "extra strength of a hit's pushes")
        .field("mass", &A::mass, "body mass at creation, restored when free")
        .field("BlockContact", &A::BlockContact, "freeze rotation after an untagged hit")
        .field("KnockbackPower", &A::KnockbackPower, "factor of a shot's recoil")
        .field("Damage", &A::Damage, "base bullet damage")
        .field("KnockbackWeapon", &A::KnockbackWeapon, "area push of the hit effect");
}

void arme::onCreate() {
    direction = {0, -1};
    object().setLayer(kFreeLayer);
    if (auto* camObj = scene().find("Main Camera")) {
        CamSys = camObj->getComponent<CinematicSystem>();
        Cam2 = camObj->getComponent<Cam>();
        if (!source)
            source = camObj->getComponent<engine::AudioSource>();
    }
    rb = object().getComponent<engine::RigidBody>();
    if (rb)
        mass = rb->mass();
    invokeRepeating("RecupSound", 0.6f, 0.6f, [this] { RecupSound(); });
    std::vector<ImpactEffect*> effects;
    scene().findObjectsOfType(effects, true);
    for (ImpactEffect* e : effects) {
        if (e->object().name() == "Effect Ally")
            impactPowerAlly = &e->object();
        else if (e->object().name() == "Effect Ennemy")
            impactPowerEnnemy = &e->object();
    }
}

void arme::onPhysicsStep() {
    if (!Equiped) {
        // A released weapon comes back as a free one once it has (almost) stopped, or at
        // the latest when the countdown from its last held step runs out.
        --TimeStopDegat;
        if (rb && rb->velocity().sqrMagnitude() < 0.04f)
            TimeStopDegat = 1;
        if (TimeStopDegat == 1) {
            object().setLayer(kFreeLayer);
            if (!object().compareTag(kFreeTag))
                object().setTag(kFreeTag);
            if (rb) {
                rb->setFreezeRotation(false);
                rb->setMass(mass);
            }
            if (rangeWeapon && munition < 1)
                object().setActive(false); // an empty firearm vanishes
            if (rb)
                rb->setVelocity(rb->velocity() / 3);
        }
        return;
    }
    TimeStopDegat = 100;
}

} // namespace game
