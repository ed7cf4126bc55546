/*
 * Turns a kick hitbox's contact into a push, a hit burst, a sound, slow motion and a change in the
 * fighter's footing. onCreate looks up the camera components and the burst object; they may stay
 * null, so the hit code tests them before use. onContactBegin works from the squared contact speed
 * s2, and strongKick comes last because it reverses part of the footing step. TimeHit gates this
 * chain until ResetCoup clears it, while the reset timer and the mana top-up also run for
 * uncounted contacts.
 */
#include "game/combat/Kick.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PointEffector.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/Hp.h"
#include "game/combat/ImpactEffect.h"
#include "game/fighter/Mana.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"
#include "game/weapons/arme.h"

#include <algorithm>

namespace game {

void Kick::describe(engine::FieldTable<Kick>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    using K = Kick;
    // ShockValue must be finite because it enters the push strength in push, where std::clamp
    // cannot be relied on to stop a NaN.
    t.field("CamSys", &K::CamSys, "slow-motion controller, found at creation")
        .field("Cam2", &K::Cam2)
        .field("Slow", &K::Slow)
        .field("SlowActive", &K::SlowActive)
        .field("impactPower", &K::impactPower)
        .field("particleActive", &K::particleActive)
        .field("source", &K::source)
        .field("Coup1", &K::Coup1, "hit sound")
        .field("Coup2", &K::Coup2, "hit sound")
        .field("Coup3", &K::Coup3, "hit sound")
        .field("Coup4", &K::Coup4, "hit sound")
        .field("Sound", &K::Sound)
        .field("Ally", &K::Ally)
        .field("playerDir", &K::playerDir, "the kicking fighter")
        .field("Pied", &K::Pied)
        .field("AutrePied", &K::AutrePied)
        .field("ShockValue", &K::ShockValue, R::finite(L::kForce))
        .field("TimeHit", &K::TimeHit)
        .field("BaseDamage", &K::BaseDamage);
}

void Kick::onCreate() {
    Sound = true;
    if (engine::SceneObject* cam = scene().find(names::MainCamera)) {
        CamSys = cam->getComponent<CinematicSystem>();
        Cam2 = cam->getComponent<Cam>();
    }
    // A source that is already set wins. The fallback needs CamSys, so it must follow the camera
    // lookup; without a source, hits stay silent.
    if (!source && CamSys)
        source = CamSys->object().getComponent<engine::AudioSource>();
    if (auto* fx =
            namedObjectWith<ImpactEffect>(scene(), Ally ? names::EffectAlly : names::EffectEnnemy))
        impactPower = fx;
}

void Kick::burst(engine::SceneObject* touched, bool setDirection) {
    engine::SceneObject* fx = impactPower.get();
    if (!fx)
        return;
    // With its force at zero the burst moves nothing by itself; the impulses of a hit come from
    // push.
    if (auto* effector = fx->getComponentInChildren<engine::PointEffector>(true))
        effector->forceMagnitude = 0;
    fx->transform().setPosition(object().transform().position());
    if (setDirection)
        if (auto* effect = fx->getComponent<ImpactEffect>()) {
            // The direction must be written before the object is switched on, since ImpactEffect
            // launches from it at that moment. Without a playerDir the previous direction stays.
            if (playerDir)
                effect->direction = playerDir->DirFrappe;
            if (touched)
                if (auto* sprite = touched->getComponent<engine::SpriteRenderer>())
                    effect->colorPart = sprite->color;
        }
    fx->setActive(true);
}

void Kick::push(const engine::Contact& contact, engine::SceneObject& touched, float s2) {
    // Without a playerDir this is a zero vector, so the impulses along it have no effect.
    const engine::Vec2 dir = playerDir ? playerDir->DirFrappe.normalized() : engine::Vec2{};
    Hp* receiver = touched.getComponent<Hp>();
    auto shove = [&](float strength) {
        if (!receiver)
            return;
        if (receiver->CentreCorpsOpposant)
            receiver->CentreCorpsOpposant->addImpulse(dir * strength);
        if (receiver->CentreCorpsOpposant2)
            receiver->CentreCorpsOpposant2->addImpulse(dir * strength);
    };

    // Kick against kick: both fighters are kicking.
    if (touched.compareTag(tags::Pied)) {
        game::Kick* theirs = touched.getComponentInChildren<game::Kick>();
        // The shove here is a fixed 40, whatever s2 is. If the other kick is not active, the
        // contact goes on as an ordinary hit.
        if (theirs && theirs->isActiveAndEnabled()) {
            burst(nullptr, false);
            shove(40);
            return;
        }
    }
    engine::RigidBody* body = touched.getComponent<engine::RigidBody>();
    if (!body)
        return;
    arme* weapon = touched.getComponent<arme>();
    // With ShockValue 0, s2 = 90 gives 30, s2 below 60 gives 20 and s2 above 150 gives 50. A
    // weapon takes the minimum at any speed.
    const float F = weapon ? kMinPush : std::clamp(s2 / 3 + ShockValue, kMinPush, kMaxPush);
    if (receiver) {
        shove(F * 1.8f);
    } else if (!weapon) {
        // A loose body is pushed from the hitbox centre toward the contact point, not along the
        // kick, with an impulse of 2 to 5. Without contact points its own position stands in.
        const engine::Vec2 at =
            contact.pointCount > 0
                ? contact.point(0)
                : engine::Vec2{touched.transform().position().x, touched.transform().position().y};
        const engine::Vec3 me = object().transform().position();
        const engine::Vec2 n = (at - engine::Vec2{me.x, me.y}).normalized();
        body->addImpulse(n * (F / 10));
    } else if (weapon->Equiped && weapon->Porteur) {
        // A held weapon passes the blow to its holder: F is 20 here, so the impulse is 100 and
        // stunBras becomes 20. An unheld weapon gets no impulse.
        if (weapon->Porteur->rb2)
            weapon->Porteur->rb2->addImpulse(dir * (F * 5));
        weapon->Porteur->stunBras = F;
    }
}

void Kick::strongKick(float s2) {
    if (Cam2) {
        Cam2->zoomIn(8);
        Cam2->shake(15, s2 / 100);
    }
    if (Pied)
        if (auto* foot = Pied->object().getComponent<game::Pied>())
            foot->haut = false;
    if (AutrePied)
        if (auto* foot = AutrePied->getComponent<game::Pied>())
            foot->haut = false;
    // Takes back the control that onContactBegin has just given, as the lines above do for haut,
    // so this must run after that footing step.
    if (PlayerDirection* pd = playerDir.get()) {
        pd->control = false;
        mana::rewardStrongKick(*pd);
    }
}

void Kick::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* touched = contact.otherObject;
    if (!touched)
        return;
    const float s2 = contact.relativeVelocity.sqrMagnitude();
    if (!TimeHit) {
        TimeHit = true;
        burst(touched, true);

        // The kicker counts as standing at once, as after a landing.
        if (Pied)
            if (auto* foot = Pied->object().getComponent<game::Pied>()) {
                foot->haut = true;
                foot->TimeControll = 0;
                if (foot->autrepied)
                    foot->autrepied->TimeControll = 0;
            }
        if (PlayerDirection* pd = playerDir.get()) {
            pd->control = true;
            pd->doubleSautvide = false;
        }

        push(contact, *touched, s2);

        if (Sound) {
            Sound = false;
            invoke("RecupSound", kSoundRest, [this] { RecupSound(); });
            // s2 = 30 plays at 0.3 and anything from 70 up at 0.7. Below s2 = 5 the volume is
            // raised to 0.1.
            float volume = std::min(s2 / 100, 0.7f);
            if (volume < 0.05f)
                volume = 0.1f;
            const int pick = random().range(0, 4);
            const engine::AudioClipRef& clip = pick == 0   ? Coup1
                                               : pick == 1 ? Coup2
                                               : pick == 2 ? Coup3
                                                           : Coup4;
            if (source)
                source->playOneShot(clip, volume);
        }

        // The strong-kick step looks at the slow motion that ran before this hit fed it:
        // read after the feed, the guard could never hold for a hard kick.
        const int slowBefore = CamSys ? CamSys->SlowTime : 0;
        if (CamSys) {
            // Duration grows with the square of s2 and strength linearly: s2 = 100 gives 25 and 1.
            // The caps are reached near s2 = 141 and at 800.
            CamSys->SlowTime = static_cast<int>(std::clamp(s2 * s2 / 400, 0.0f, 50.0f));
            CamSys->SlowPower = std::clamp(s2 / 100, 0.0f, 8.0f);
            CamSys->StopTime();
        }
        if (SlowActive && s2 > kStrongKick && slowBefore < 1)
            strongKick(s2);
    }
    invoke("ResetCoup", kRestAfterHit, [this] { ResetCoup(); });
    if (SlowActive)
        DesactiveHitbox();
}

// Switches no hitbox off: it tops the mana up through refillToKickThreshold and calls recupState
// only when that returns true.
void Kick::DesactiveHitbox() {
    PlayerDirection* pd = playerDir.get();
    if (SlowActive && pd && mana::refillToKickThreshold(*pd))
        pd->recupState();
}

} // namespace game
