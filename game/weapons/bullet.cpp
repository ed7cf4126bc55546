/*
 * Handles one flight of a pooled bullet, from activation to its first contact. Enabling re-arms
 * KnockbackEn, clears Velocity and samples it 0.1 s later; the first contact uses up KnockbackEn
 * and then chooses effects, pushes and sounds by the bullet's layer and by what it touched. A zero
 * Velocity means that no sample exists yet, and the contact then falls back on the current speed.
 * Whoever fires the bullet must set joueurBullet before activating it, since both the marker and
 * the camera reaction depend on it.
 */
#include "game/weapons/bullet.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PointEffector.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/Hp.h"
#include "game/combat/ImpactEffect.h"
#include "game/objects/Markers.h"
#include "game/view/Cam.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace game {

void bullet::describe(engine::FieldTable<bullet>& t) {
    using B = bullet;
    t.field("CamSys", &B::CamSys, "slow-motion controller, found at start")
        .field("Cam2", &B::Cam2, "camera component, found at start")
        .field("impactPowerAlly", &B::impactPowerAlly, "player side's hit effect")
        .field("impactPowerEnnemy", &B::impactPowerEnnemy, "enemy side's hit effect")
        .field("source", &B::source, "plays the impacts; defaults to the camera's source")
        .field("ImpactSound", &B::ImpactSound, "impact on scenery")
        .field("ImpactSoundJoueur", &B::ImpactSoundJoueur, "impact on a fighter")
        .field("joueurBullet", &B::joueurBullet, "fired by the player")
        .field("trajectoire", &B::trajectoire, "marker ahead of an enemy bullet")
        .field("Velocity", &B::Velocity, "flight velocity, sampled 0.1 s after firing")
        .field("KnockbackEn", &B::KnockbackEn, "the first contact of the flight is to come");
}

// Also called from a contact when the source or the camera is missing. A source that is already
// set is kept, while CamSys and Cam2 are looked up afresh.
void bullet::findCamera() {
    if (engine::SceneObject* cam = scene().find(names::MainCamera)) {
        CamSys = cam->getComponent<CinematicSystem>();
        Cam2 = cam->getComponent<Cam>();
        if (!source)
            source = cam->getComponent<engine::AudioSource>();
    }
}

void bullet::onStart() {
    findCamera();
    // A pooled bullet made from a template cannot name the scene's hit-effect objects;
    // it takes them by name, as the weapons do. A pooled bullet starts at its first shot,
    // in the middle of play, so the lookup goes by the name index and allocates nothing.
    auto effect = [this](std::string_view name) -> engine::SceneObject* {
        // The name alone is not enough: an object without an ImpactEffect is refused, and the
        // handle stays empty.
        engine::SceneObject* o = scene().findIncludingInactive(name);
        return o && o->getComponent<ImpactEffect>() ? o : nullptr;
    };
    if (!impactPowerAlly)
        impactPowerAlly = effect(names::EffectAlly);
    if (!impactPowerEnnemy)
        impactPowerEnnemy = effect(names::EffectEnnemy);
}

void bullet::onEnable() {
    // The bullet is reused, so each activation must undo the previous flight: without this line a
    // second shot would ignore its contacts.
    KnockbackEn = true;
    if (!joueurBullet)
        setTrajectoire();
    Velocity = {0, 0};
    // The delay lets the firing impulse, which is given after activation, show in the body's
    // velocity.
    invoke("SetVeloce", 0.1f, [this] { SetVeloce(); });
}

void bullet::onDisable() {
    KnockbackEn = true;
    if (trajectoire)
        trajectoire->setActive(false);
    Velocity = {0, 0};
}

void bullet::SetVeloce() {
    if (auto* body = object().getComponent<engine::RigidBody>())
        Velocity = body->velocity();
}

// Puts the marker on the bullet, turns it the same way and then shifts it along its own up axis by
// kMarkerAhead, keeping its depth. It is switched on last, once in place.
void bullet::setTrajectoire() {
    engine::SceneObject* marker = trajectoire.get();
    if (!marker)
        return;
    const engine::Transform& me = object().transform();
    marker->transform().setPosition(me.position());
    marker->transform().setRotation(me.rotation());
    const engine::Vec3 at = marker->transform().position();
    const engine::Vec2 ahead = marker->transform().up() * kMarkerAhead;
    marker->transform().setPosition(engine::Vec3{at.x + ahead.x, at.y + ahead.y, at.z});
    marker->setActive(true);
}

void bullet::burst(engine::SceneObject* effect, const engine::Contact& contact,
                   engine::SceneObject& touched) {
    if (!effect)
        return;
    // Weapons write their own force into the same named effects, so it is cleared at each burst
    // rather than once at start.
    if (auto* effector = effect->getComponentInChildren<engine::PointEffector>(true))
        effector->forceMagnitude = 0; // a bullet's burst blows nothing away
    const engine::Vec2 p =
        contact.pointCount > 0 ? contact.point(0) : object().transform().position().xy();
    effect->transform().setPosition(engine::Vec3{p.x, p.y, 0});
    auto* fx = effect->getComponent<ImpactEffect>();
    if (fx)
        fx->direction = {0, 0};
    auto* sprite = touched.getComponent<engine::SpriteRenderer>();
    if (!sprite)
        return; // nothing to take a colour from: the effect is only moved
    if (fx)
        fx->colorPart = sprite->color;
    effect->setActive(true);
}

void bullet::onContactBegin(const engine::Contact& contact) {
    if (!KnockbackEn)
        return;
    // Cleared before the other checks, so the first contact counts even if it has no object, and
    // later bounces of the same flight do nothing.
    KnockbackEn = false;
    engine::SceneObject* touched = contact.otherObject;
    if (!touched)
        return;
    if (!source)
        findCamera();
    auto* body = object().getComponent<engine::RigidBody>();
    // Two velocities are in use: this one, read at the contact, pushes the touched body, while the
    // earlier sample in Velocity gives the direction for pushing a fighter.
    const engine::Vec2 now = body ? body->velocity() : engine::Vec2{};
    const bool mirror = touched->getComponent<reflect>() != nullptr;
    auto* touchedBody = touched->getComponent<engine::RigidBody>();
    // A sleeping body gets no push from the bullet, and a fighter part asleep passes none on to
    // its centre bodies.
    const bool awake = touchedBody && touchedBody->isAwake();
    const int layer = object().layer();

    if (layer == layers::PlayerHit || layer == layers::PlayerShot) {
        if (Velocity == engine::Vec2{})
            Velocity = now;
        // On the player's side a mirrored surface swaps the burst for a short slow motion; on the
        // enemy's side it merely leaves the burst out.
        if (!mirror) {
            burst(impactPowerAlly.get(), contact, *touched);
        } else if (CamSys) {
            CamSys->SlowTime = 5;
            CamSys->SlowPower = 5;
            CamSys->StopTime();
        }
        if (awake)
            touchedBody->addImpulse(now.normalized() * kPushBody);
    } else if (layer == layers::EnemyHit || layer == layers::EnemyShot) {
        if (Velocity == engine::Vec2{})
            Velocity = now;
        if (!mirror)
            burst(impactPowerEnnemy.get(), contact, *touched);
    }

    float volume = 1;
    if (source) {
        const float d2 = engine::sqrDistance(source->object().transform().position().xy(),
                                             object().transform().position().xy());
        // Full volume within 10 units, then falling with the squared distance: 20 units away gives
        // 100 / 400 = 0.25. The zero test avoids a division by zero.
        volume = d2 > 0 ? std::clamp(100 / d2, 0.0f, 1.0f) : 1.0f;
    }
    auto play = [&](const engine::AudioClipRef& clip) {
        if (source)
            source->playOneShot(clip, volume);
    };
    if (touched->layer() == layers::Ground)
        play(ImpactSound);
    if (touched->layer() != layers::PlayerBody && touched->layer() != layers::EnemyBody)
        return;

    play(ImpactSoundJoueur);
    if (awake) {
        // The branches above have done this for the four hitting and thrown layers; it still
        // matters for a bullet on another layer.
        if (Velocity == engine::Vec2{})
            Velocity = now;
        // The push goes to the bodies named by the Hp component, on top of the one the touched
        // part received above.
        if (auto* receiver = touched->getComponent<Hp>()) {
            const engine::Vec2 along = Velocity.normalized();
            if (receiver->CentreCorpsOpposant)
                receiver->CentreCorpsOpposant->addImpulse(along * kPushCentre);
            if (receiver->CentreCorpsOpposant2)
                receiver->CentreCorpsOpposant2->addImpulse(along * kPushCentre2);
        }
    }
    if (!joueurBullet)
        return;
    if (!Cam2)
        findCamera();
    // Impact speed sets the shake within limits: 30 units per second gives 900 / 150 = 6, and
    // anything below about 21 gives the minimum of 3.
    const float s2 = contact.relativeVelocity.sqrMagnitude();
    if (Cam2)
        Cam2->shake(10, std::clamp(s2 / 150, 3.0f, 10.0f));
    if (CamSys) {
        // Replaces the shorter slow motion that a mirrored surface may have requested earlier in
        // this same contact.
        CamSys->SlowTime = 30;
        CamSys->SlowPower = 5;
        CamSys->StopTime();
    }
}

} // namespace game
