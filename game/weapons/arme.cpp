#include "game/weapons/arme.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/ImpactEffect.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"

namespace game {

void arme::describe(engine::FieldTable<arme>& t) {
    using R = engine::FieldRange;
    namespace L = engine::limits;
    using A = arme;
    t.field("Equiped", &A::Equiped)
        .field("speed", &A::speed, R::nonNegative(L::kSpeed))
        .field("speedCharge", &A::speedCharge, R::nonNegative(L::kSpeed))
        .field("rb", &A::rb)
        .field("direction", &A::direction)
        .field("Porteur", &A::Porteur)
        .field("TimeStopDegat", &A::TimeStopDegat)
        .field("impactPowerAlly", &A::impactPowerAlly, "\"Effect Ally\", found at creation")
        .field("impactPowerEnnemy", &A::impactPowerEnnemy, "\"Effect Ennemy\", found at creation")
        .field("trailSword", &A::trailSword)
        .field("stopRot", &A::stopRot)
        .field("rotationTime", &A::rotationTime)
        .field("collisionTime", &A::collisionTime)
        .field("munition", &A::munition, R::count(L::kSteps))
        .field("rangeWeapon", &A::rangeWeapon)
        .field("ReloadTime", &A::ReloadTime, R::count(L::kSteps))
        .field("Reload", &A::Reload)
        .field("Shoot", &A::Shoot)
        .field("ShootPower", &A::ShootPower, R::nonNegative(L::kForce))
        .field("ParticleShoot", &A::ParticleShoot)
        .field("BulletStock", &A::BulletStock)
        .field("source", &A::source)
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
        .field("Sound", &A::Sound)
        .field("chanceTrow", &A::chanceTrow, R::between(0, 100))
        .field("CamSys", &A::CamSys, "slow-motion controller, found at creation")
        .field("Cam2", &A::Cam2, "camera component, found at creation")
        .field("SlowActive", &A::SlowActive)
        .field("apparanceGun", &A::apparanceGun, "sprite, flipped toward the aim")
        .field("ShockValue", &A::ShockValue, R::finite(L::kForce))
        .field("mass", &A::mass, R::nonNegative(L::kMass))
        .field("BlockContact", &A::BlockContact)
        .field("KnockbackPower", &A::KnockbackPower, R::finite(L::kForce))
        .field("Damage", &A::Damage, R::count(1000000))
        .field("KnockbackWeapon", &A::KnockbackWeapon, R::finite(L::kForce));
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
