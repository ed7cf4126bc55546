/*
 * Carries a weapon through its held and released states in the physics step, and answers its
 * contacts with sounds, pushes and effects. While Equiped is set, a step pulls the body along the
 * holder's aim, counts the reload and turns a waiting Shoot request into a pooled bullet;
 * otherwise stepFree counts down until the weapon may be taken again. TimeStopDegat links the two
 * states: held steps refill it, contacts can shorten it and stepFree uses it up. Contacts are
 * throttled twice, by collisionTime for handling them and by Sound for noise and pushes. Pooled
 * bullets and hit effects are scene objects shared between weapons, so they are set up again at
 * each use.
 */
#include "game/weapons/arme.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PointEffector.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/combat/CinematicSystem.h"
#include "game/combat/ColideResetJump.h"
#include "game/combat/Hp.h"
#include "game/combat/ImpactEffect.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/Markers.h"
#include "game/view/Cam.h"
#include "game/weapons/bullet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// Listing a field here does not make its value final: onCreate replaces rb, and mass too when
// there is a body, while source is looked up only when it is empty.
void arme::describe(engine::FieldTable<arme>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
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

namespace {

// k / d2 for the sounds that fall off with the squared distance; full strength on top of
// the listener.
float falloff(float k, float d2) {
    // The huge result at distance zero relies on the callers, which all cap the volume. With k =
    // 90, a squared distance of 180 gives 0.5.
    return d2 > 0 ? k / d2 : std::numeric_limits<float>::max();
}

} // namespace

void arme::onCreate() {
    // A direction that is not zero from the outset gives a shot a way to go even if the holder has
    // not aimed yet.
    direction = {0, -1};
    object().setLayer(layers::Neutral);
    if (auto* camObj = scene().find(names::MainCamera)) {
        CamSys = camObj->getComponent<CinematicSystem>();
        Cam2 = camObj->getComponent<Cam>();
        if (!source)
            source = camObj->getComponent<engine::AudioSource>();
    }
    rb = object().getComponent<engine::RigidBody>();
    // Read here, before a take or a throw changes the body's mass; stepFree and the end of a
    // rotation freeze restore this value.
    if (rb)
        mass = rb->mass();
    poolScratch_.reserve(64); // the first shot fills the pool without growing the list
    // Sound is cleared by the contact that uses it and set again here, so a weapon rubbing against
    // something sounds and pushes at most once per 0.6 s tick.
    invokeRepeating("RecupSound", 0.6f, 0.6f, [this] { RecupSound(); });
    std::vector<ImpactEffect*> effects;
    scene().findObjectsOfType(effects, true);
    for (ImpactEffect* e : effects) {
        if (e->object().name() == names::EffectAlly)
            impactPowerAlly = &e->object();
        else if (e->object().name() == names::EffectEnnemy)
            impactPowerEnnemy = &e->object();
    }
}

// Without a source the distance counts as zero, so range checks pass, but play then does nothing.
float arme::listenerDistance2() const {
    if (!source)
        return 0;
    return engine::sqrDistance(source->object().transform().position().xy(),
                               object().transform().position().xy());
}

void arme::play(const engine::AudioClipRef& clip, float volume) {
    if (source)
        source->playOneShot(clip, volume);
}

void arme::stepFree() {
    // A released weapon comes back as a free one once it has (almost) stopped, or at the
    // latest when the countdown from its last held step runs out.
    --TimeStopDegat;
    // A weapon already at rest is put back to 1 on each step, so the block below runs again and
    // keeps it on the free layer and tag.
    if (rb && rb->velocity().sqrMagnitude() < kRestSpeed2)
        TimeStopDegat = 1;
    // Exactly 1 is the moment of becoming free. A weapon still moving after that counts on below 1
    // and is left alone until it comes to rest.
    if (TimeStopDegat != 1)
        return;
    object().setLayer(layers::Neutral);
    if (!object().compareTag(kFreeTag))
        object().setTag(kFreeTag);
    if (rb) {
        // Undoes what the hold or the throw left behind: a rotation freeze that had not run out,
        // and the thrown mass.
        rb->setFreezeRotation(false);
        rb->setMass(mass);
    }
    if (rangeWeapon && munition < 1)
        object().setActive(false); // an empty firearm vanishes
    // Takes away two thirds of the remaining speed, so a weapon freed by the countdown in
    // mid-flight slows sharply: 9 units per second become 3.
    if (rb)
        rb->setVelocity(rb->velocity() / 3);
}

void arme::steer(PlayerDirection& holder) {
    const engine::Vec2 aim = holder.direction2;
    // A centred stick gives a zero aim; the last real direction is kept so that a shot still has
    // somewhere to go.
    if (aim.x != 0 || aim.y != 0)
        direction = aim;
    if (rb)
        rb->addForce(aim * speed);
    // The other hand is pulled the opposite way, so the body leans into the swing.
    if (holder.mainSecondaire)
        holder.mainSecondaire->addImpulse(-aim / 3);
}

void arme::onPhysicsStep() {
    if (!Equiped) {
        stepFree();
    } else {
        PlayerDirection* holder = Porteur.get();
        // A clash writes a large value into stunBras, and the arm is not steered until that is
        // back to 1 or less. The rest of the step still runs, so a stunned holder can fire.
        if (holder && holder->stunBras <= 1)
            steer(*holder);
        // Refilled on each held step, so a thrown weapon starts from 100 and becomes free after 99
        // free steps at the latest, unless it rests or hits something sooner.
        TimeStopDegat = kHeldCountdown;

        const float spin = rb ? std::abs(rb->angularVelocity()) : 0;
        // Testing activeSelf makes the swing sound play once per lighting of the trail, not on
        // each fast step.
        if (trailSword && spin > kTrailSpin && !trailSword->activeSelf()) {
            trailSword->setActive(true);
            // 144 is a squared speed: the holder's body must move slower than 12 units per second.
            // Holders other than the player are also heard only within 10 units of the listener.
            const bool calm = holder && holder->rb2 && holder->rb2->velocity().sqrMagnitude() < 144;
            if (calm && (holder->Joueur || listenerDistance2() < 100)) {
                const engine::AudioClipRef* wooshes[] = {&colWooshSound1, &colWooshSound2,
                                                         &colWooshSound3, &colWooshSound4,
                                                         &colWooshSound5};
                // Faster swings are louder, up to two thirds of full volume: a spin of 600 gives
                // 0.6 / 1.5 = 0.4.
                play(*wooshes[random().range(0, 5)], std::min(spin / 1000, 1.0f) / 1.5f);
            }
        }

        // Counts held steps only; a weapon let go during the freeze gets its rotation back from
        // stepFree instead.
        if (stopRot && --rotationTime <= 0) {
            if (rb) {
                rb->setFreezeRotation(false);
                rb->setMass(mass);
            }
            stopRot = false;
        }

        if (holder && apparanceGun) {
            // A firearm flips over its barrel, a blade turns to face the aim.
            const float side = holder->direction2.x;
            if (side > 0) {
                if (rangeWeapon)
                    apparanceGun->flipY = true;
                else
                    apparanceGun->flipX = false;
            } else if (side < 0) {
                if (rangeWeapon)
                    apparanceGun->flipY = false;
                else
                    apparanceGun->flipX = true;
            }
        }

        // fire resets Reload to 0, so with a ReloadTime of 3 the next three steps only count and
        // the fourth may shoot.
        if (Reload < ReloadTime) {
            ++Reload; // a request made now waits for the first step the reload allows
        } else if (Shoot) {
            if (munition >= 1) {
                fire(holder);
            } else {
                const float d2 = listenerDistance2();
                // The lower bound keeps the click faintly audible up to the range limit: at a
                // squared distance of 1100, 110 / 1100 gives 0.1, and farther away it stays there.
                if (d2 < 1900)
                    play(NoBulletSound, std::clamp(falloff(110, d2), 0.1f, 1.0f));
                Shoot = false;
                chanceTrow = 100; // an enemy throws an empty gun at its next chance
            }
        }

        // During a kick a melee weapon is also moved directly along the aim, on top of the pull
        // from steer. The step time turns speedCharge into a distance per step.
        if (!rangeWeapon && holder && holder->KickTime >= 1 && rb)
            rb->movePosition(rb->position() +
                             holder->direction2 * (time().fixedDeltaTime * speedCharge));
    }
    // Runs for held and free weapons alike, so the pause after a contact passes even if the weapon
    // is let go meanwhile.
    if (collisionTime > 0)
        --collisionTime;
}

// Rebuilds the pool from the scene's bullets, active or not. Slots beyond the number of bullets
// found keep what they had, so readers must check each slot for null.
void arme::fillPool() {
    poolScratch_.clear();
    scene().findObjectsOfType(poolScratch_, true);
    // The template sizes the pool; an unsized pool takes every bullet there is.
    if (BulletStock.empty())
        BulletStock.resize(poolScratch_.size());
    const std::size_t n = std::min(poolScratch_.size(), BulletStock.size());
    for (std::size_t i = 0; i < n; ++i)
        BulletStock[i] = &poolScratch_[i]->object();
    poolScratch_.clear();
}

// Can fill the pool as a side effect, but fires nothing and does not look at the reload, so a true
// answer may still mean a wait.
bool arme::hasRound() {
    if (munition < 1)
        return false;
    if (BulletStock.empty() || !BulletStock[0])
        fillPool();
    return freeBullet() != nullptr;
}

// An inactive object is what marks a bullet as available. The scan takes the first such slot and
// leaves it unreserved, so the caller must activate the bullet before asking again.
bullet* arme::freeBullet() {
    for (auto& slot : BulletStock)
        if (slot && !slot->activeSelf())
            if (auto* b = slot->getComponent<bullet>())
                return b;
    return nullptr;
}

void arme::fire(PlayerDirection* holder) {
    // The reload, the round and the request are settled before a bullet is looked for, so a shot
    // that finds none cannot repeat on the next step.
    Reload = 0;
    munition -= 1;
    Shoot = false;
    if (holder && holder->Joueur && Cam2)
        Cam2->shake(10, 4);
    if (BulletStock.empty() || !BulletStock[0])
        fillPool();
    bullet* shot = freeBullet();
    if (!shot)
        return; // every pooled bullet is in flight: the shot is spent, silently

    engine::SceneObject& b = shot->object();
    // Set before the activation below, because the bullet's onEnable reads it to decide whether to
    // show its marker. The position is needed by then too, as the marker is placed from it.
    shot->joueurBullet = SlowActive;
    const int layer = object().layer();
    if (layer == layers::PlayerHit)
        b.setLayer(layers::PlayerShot);
    else if (layer == layers::EnemyHit)
        b.setLayer(layers::EnemyShot);
    b.transform().setPosition(object().transform().position());
    b.setActive(true);

    auto* body = b.getComponent<engine::RigidBody>();
    if (body) {
        // A pooled body comes back with the velocity it had when it was switched off;
        // a shot starts from rest so it leaves along the aim.
        body->setVelocity({0, 0});
        body->setAngularVelocity(0);
    }
    auto* zone = b.getComponent<ColideResetJump>();
    const engine::Vec2 along = direction.normalized();
    if (layer == layers::PlayerHit) {
        // The side sets the strength: a base Damage of 5 becomes 15 for the player's side, and 2
        // for the enemy's through integer division. Enemy bullets also leave with a weaker
        // impulse.
        if (zone)
            zone->DamageNum = Damage * 3;
        if (body)
            body->addImpulse(along * ShootPower);
    } else if (layer == layers::EnemyHit) {
        if (zone)
            zone->DamageNum = Damage / 2;
        if (body)
            body->addImpulse(along * (ShootPower / 1.7f));
    }

    if (holder && holder->rb2) {
        // The bullet's impulse uses the normalized aim, but the recoil uses direction as it is, so
        // a half-tilted aim kicks half as hard. With ShootPower 10 and KnockbackPower 0.5 the
        // factor is 5, or 17.5 when firing almost straight down.
        float recoil = ShootPower * KnockbackPower;
        if (direction.y < kDownShot)
            recoil *= kDownRecoil; // firing almost straight down lifts the holder
        holder->rb2->addImpulse(direction * -recoil);
    }
    b.transform().setRotation(engine::angleOf(direction) - 90);
    if (ParticleShoot)
        ParticleShoot->setActive(true);
    const float d2 = listenerDistance2();
    if (d2 < 1600)
        play(ShootSound, std::clamp(falloff(90, d2), 0.0f, 1.0f));
}

// A second call during a freeze restarts the count rather than adding to it.
void arme::freeze(int steps) {
    if (rb)
        rb->setFreezeRotation(true);
    stopRot = true;
    rotationTime = steps;
}

// Picks the effect by the weapon's side, moves it to the contact and starts it in the touched
// sprite's colour. Without a sprite the effect is moved but not switched on.
void arme::hitBurst(engine::SceneObject& touched, engine::Vec2 at) {
    const int layer = object().layer();
    engine::SceneObject* effect = nullptr;
    if (layer == layers::EnemyHit || layer == layers::EnemyShot)
        effect = impactPowerEnnemy.get();
    if (layer == layers::PlayerHit || layer == layers::PlayerShot)
        effect = impactPowerAlly.get();
    if (!effect)
        return; // a free weapon shows no burst
    if (touched.getComponent<bullet>() && object().getComponent<reflect>())
        return; // a mirrored blade turns bullets away without a spark
    // Written on each hit because bullets set the force of the same named effects to zero.
    if (auto* effector = effect->getComponentInChildren<engine::PointEffector>(true))
        effector->forceMagnitude = KnockbackWeapon;
    effect->transform().setPosition(engine::Vec3{at.x, at.y, 0});
    auto* fx = effect->getComponent<ImpactEffect>();
    if (fx)
        fx->direction = {0, 0};
    auto* sprite = touched.getComponent<engine::SpriteRenderer>();
    if (!sprite)
        return;
    if (fx)
        fx->colorPart = sprite->color;
    effect->setActive(true);
}

void arme::playerBlow(float s2, float slowDivisor, bool requestSlow) {
    // Must come before the slow-motion request, which raises SlowTime and would suppress this zoom
    // and shake. A blow during running slow motion leaves the camera alone.
    if (CamSys && CamSys->SlowTime < 1 && Cam2) {
        Cam2->zoomIn(9);
        Cam2->shake(10, std::clamp(s2 / 5, 0.5f, 15.0f));
    }
    if (requestSlow && CamSys) {
        // With s2 = 120 and a divisor of 50 this asks for SlowTime 12 and SlowPower 2.4. Fighter
        // hits arrive here above 1600, where each of these limits is already reached.
        CamSys->SlowTime = static_cast<int>(std::clamp(s2 / 10, 0.0f, 15.0f));
        CamSys->SlowPower = std::clamp(s2 / slowDivisor, 0.0f, 3.0f);
        CamSys->StopTime();
    }
}

void arme::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* touched = contact.otherObject;
    if (!touched)
        return;
    const engine::Vec3 me = object().transform().position();
    const engine::Vec2 P = contact.pointCount > 0 ? contact.point(0) : me.xy();
    if (collisionTime > 0)
        return;
    // Set before the Sound test, so a silent contact also starts the ten-step pause.
    collisionTime = kContactRest;

    const int layer = object().layer();
    // The range test needs the hitting and thrown layers of both sides to lie between PlayerHit
    // and EnemyShot, with no unrelated layer among them.
    if (layer >= layers::PlayerHit && layer <= layers::EnemyShot && Sound) {
        Sound = false;
        const float s2 = contact.relativeVelocity.sqrMagnitude();
        const float w = rb ? rb->angularVelocity() : 0;
        const engine::Vec2 dir = (P - me.xy()).normalized();
        const float d2 = listenerDistance2();
        const bool fighterLayer =
            touched->layer() == layers::PlayerBody || touched->layer() == layers::EnemyBody;
        // Ends a throw at its first solid hit: the countdown of 2 drops to 1 on the next step,
        // which frees the weapon. A held weapon is left as it is.
        auto slowDown = [&] {
            if (Equiped)
                return;
            TimeStopDegat = kFreeNextStep;
            if (rb)
                rb->setVelocity(rb->velocity() / 20);
        };

        if (touched->compareTag(tags::Sol)) {
            // Hitting this tag does not shorten the countdown, so a thrown weapon may bounce or
            // slide on until it rests or its time runs out.
            play(colSolSound, std::min(falloff(50, d2), 1.0f));
        } else if (touched->compareTag(tags::Untagged)) {
            if (!Equiped)
                TimeStopDegat = kFreeNextStep;
            const engine::AudioClipRef* clashes[] = {&colArmeSound1, &colArmeSound2,
                                                     &colArmeSound3};
            play(*clashes[random().range(0, 3)], std::min(falloff(0.8f * 50, d2), 0.8f));
            const bool isBullet = touched->getComponent<bullet>() != nullptr;
            arme* other = touched->getComponent<arme>();
            if (!isBullet) {
                // Impact speed and spin multiply: s2 = 100 with a spin of 300 gives 10 * 30 = 300.
                // ShockValue is added after the clamp, so the push may exceed 700.
                const float F = std::clamp((s2 / 10) * std::abs(w / 10), 100.0f, 700.0f);
                if (auto* body = touched->getComponent<engine::RigidBody>())
                    body->addForce(dir * (F + ShockValue));
                if (other && other->Porteur)
                    other->Porteur->stunBras = F;
                if (BlockContact)
                    freeze(kBlockFreeze);
            } else {
                freeze(kBulletFreeze);
            }
            PlayerDirection* holder = Porteur.get();
            if (other && Equiped && !other->rangeWeapon && holder && holder->rb2 &&
                other->Porteur && other->Porteur->rb2) {
                // Blade on blade: this holder is thrown back from the other one.
                const engine::Vec3 away = holder->rb2->object().transform().position() -
                                          other->Porteur->rb2->object().transform().position();
                const engine::Vec3 n = away.normalized();
                holder->rb2->addImpulse(engine::Vec2{n.x, n.y} * 55);
            }
            if (SlowActive && CamSys && CamSys->SlowTime < 1 && rb &&
                rb->velocity().sqrMagnitude() > 100 && !isBullet)
                playerBlow(s2, 50, true);
        } else if (!fighterLayer) {
            slowDown();
            const engine::AudioClipRef* clashes[] = {&colArmeSound1, &colArmeSound2};
            play(*clashes[random().range(0, 2)], std::clamp(falloff(150, d2), 0.0f, 1.0f));
        } else {
            slowDown();
            const engine::AudioClipRef* hits[] = {&colStickmanSound, &colStickmanSound2,
                                                  &colStickmanSound3};
            play(*hits[random().range(0, 3)], 0.6f);
            // Only impacts faster than 40 units per second, squared here as 1600, move the camera;
            // slow motion further needs a weapon still moving or spinning fast.
            if (SlowActive && s2 > 1600) {
                PlayerDirection* holder = Porteur.get();
                const bool fast = rb && (rb->velocity().sqrMagnitude() > 25 || std::abs(w) > 175);
                playerBlow(s2, 30, holder && holder->KickTime >= 0 && fast);
            }
            if (auto* body = touched->getComponent<engine::RigidBody>()) {
                // Here ShockValue goes in before the clamp, so it cannot lift the push above 70.
                // With s2 = 40 and ShockValue 10, G is 50: the first body below receives 100 and
                // the second 50.
                const float G = std::clamp(s2 + ShockValue, 30.0f, 70.0f);
                if (auto* receiver = touched->getComponent<Hp>()) {
                    if (receiver->CentreCorpsOpposant)
                        receiver->CentreCorpsOpposant->addImpulse(dir * (2 * G));
                    if (receiver->CentreCorpsOpposant2)
                        receiver->CentreCorpsOpposant2->addImpulse(dir * G);
                } else {
                    body->addImpulse(dir * G);
                }
            }
        }
    }
    // Outside the Sound test, so a contact that stays silent can still show its burst.
    hitBurst(*touched, P);
}

} // namespace game
