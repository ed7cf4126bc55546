/*
 * Applies the effects chosen by flags to the fighter whose body part touches the object, through
 * onTriggerEnter or onContactBegin. Both filter the part with affects(), find the UnitLife above
 * it and change its life or kick cooldown. Growth, mutation and paralysis go through Stickman,
 * which must be set before Bigger, Mutate or paralyse is called because fighterLife starts its
 * search there. Those three also share Number, and only a request that finds it at 0 takes effect.
 */
#include "game/combat/ColideResetJump.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/FighterParts.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Mana.h"
#include "game/fighter/PlayerDirection.h"
#include "game/weapons/bullet.h"

#include <algorithm>
#include <cmath>

namespace game {

void ColideResetJump::describe(engine::FieldTable<ColideResetJump>& t) {
    using C = ColideResetJump;
    t.field("InstantDeath", &C::InstantDeath, "kill: life becomes -1")
        .field("Damage", &C::Damage, "hurt by DamageNum")
        .field("DamageNum", &C::DamageNum, "life points removed")
        .field("Heal", &C::Heal, "heal by HealNum")
        .field("HealNum", &C::HealNum, "life points added")
        .field("ResetJump", &C::ResetJump, "the kick comes back 3 steps later")
        .field("Grow", &C::Grow, "bodies 1.5 times larger for 10 s")
        .field("mutation", &C::mutation, "random rescale and green tint; enemies turn giant")
        .field("Destrictoble", &C::Destrictoble, "a bullet breaks it")
        .field("ObjetApparition", &C::ObjetApparition, "objects shown when it breaks")
        .field("Stickman", &C::Stickman, "body part that set off the last effect")
        .field("Number", &C::Number, "grow, mutation or paralyse requests since reset")
        .field("JoueurOrioted", &C::JoueurOrioted, "player-only: ignores enemies")
        .field("Desactivate", &C::Desactivate, "switches itself off when touched")
        .field("Paralyse", &C::Paralyse, "paralyse field")
        .field("PowerUp", &C::PowerUp, "pick-up: circle collider armed 1 s after activation")
        .field("Onecontact", &C::Onecontact, "trigger damage and heal once per activation")
        .field("contactNumber", &C::contactNumber, "trigger damage and heal contacts counted")
        .field("sound", &C::sound, "play ImpactSound (heal, breaking)")
        .field("source", &C::source, "defaults to the camera's audio source")
        .field("ImpactSound", &C::ImpactSound, "heal and breaking sound");
}

void ColideResetJump::onEnable() {
    if (sound && !source)
        source = cameraAudioSource(scene());
    if (PowerUp)
        invoke("ActiveCollider", 1.0f, [this] { ActiveCollider(); });
}

void ColideResetJump::onDisable() {
    // Turns the circle collider off so that the next activation starts disarmed and waits a second
    // for ActiveCollider again.
    if (PowerUp) {
        if (auto* circle = object().getComponent<engine::CircleCollider>())
            circle->setEnabled(false);
        // This clears Number only for a growth pick-up, so that each activation can enlarge a
        // fighter again; a paralyse field gets its reset from the timer in paralyse().
        if (Grow)
            Number = 0;
    }
    contactNumber = 0;
}

void ColideResetJump::ActiveCollider() {
    if (auto* circle = object().getComponent<engine::CircleCollider>())
        circle->setEnabled(true);
}

void ColideResetJump::deactivate() {
    object().setActive(false);
}

bool ColideResetJump::affects(const engine::SceneObject& part) const {
    return part.layer() == layers::PlayerBody ||
           (part.layer() == layers::EnemyBody && !JoueurOrioted);
}

UnitLife* ColideResetJump::fighterLife() const {
    return Stickman ? Stickman->getComponentInParent<UnitLife>() : nullptr;
}

namespace {

PlayerDirection* controllerOf(UnitLife* life, engine::SceneObject& part) {
    if (life && life->playDir)
        return life->playDir.get();
    return part.getComponentInParent<PlayerDirection>();
}

} // namespace

void ColideResetJump::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& part = other.object();
    if (!affects(part))
        return;
    UnitLife* life = part.getComponentInParent<UnitLife>();
    if (ResetJump)
        if (PlayerDirection* pd = controllerOf(life, part)) {
            pd->CooldownKick = kResetJumpCooldown;
            pd->doubleSautvide = false;
        }
    if (Paralyse) {
        Stickman = &part;
        paralyse();
    }
    // Switching the object off does not leave the method, so the flags below still apply to this
    // same touch.
    if (mutation) {
        deactivate();
        Stickman = &part;
        Mutate();
    }
    if (InstantDeath && life)
        life->MaxHp = -1;
    // Damage and heal share one counter: with Onecontact only the first of them applies.
    if (Damage && life && (!Onecontact || contactNumber == 0)) {
        contactNumber += 1;
        life->MaxHp -= static_cast<float>(DamageNum);
    }
    if (Heal && life && (!Onecontact || contactNumber == 0)) {
        contactNumber += 1;
        // Healing stops at the cap of 120: a life of 110 with a HealNum of 20 ends at 120, not
        // 130.
        life->MaxHp = std::min(life->MaxHp + static_cast<float>(HealNum), kTriggerHealCap);
        if (sound && source)
            source->playOneShot(ImpactSound, 0.3f);
    }
    if (Grow) {
        deactivate();
        Stickman = &part;
        Bigger();
    }
    if (Desactivate)
        deactivate();
}

// The solid-contact path is narrower than the trigger path: it ignores mutation, Paralyse and
// Onecontact and caps healing at 75, so each new contact can hurt or heal again.
void ColideResetJump::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* other = contact.otherObject;
    if (!other)
        return;
    if (affects(*other)) {
        UnitLife* life = other->getComponentInParent<UnitLife>();
        if (InstantDeath && life)
            life->MaxHp = -1;
        if (Damage && life)
            life->MaxHp -= static_cast<float>(DamageNum);
        if (ResetJump)
            if (PlayerDirection* pd = controllerOf(life, *other))
                pd->CooldownKick = kResetJumpCooldown;
        if (Heal && life)
            life->MaxHp = std::min(life->MaxHp + static_cast<float>(HealNum), kContactHealCap);
        if (Grow) {
            deactivate();
            Stickman = other;
            Bigger();
        }
        if (Desactivate)
            deactivate();
    }
    // The hit layers do not pass affects(), so a touch from one switches the object off without
    // changing the fighter's life.
    if (Desactivate && (other->layer() == layers::PlayerHit ||
                        (other->layer() == layers::EnemyHit && !JoueurOrioted)))
        deactivate();
    if (Destrictoble && other->getComponent<bullet>())
        breakOpen();
}

void ColideResetJump::breakOpen() {
    // Only the box collider and the sprite are turned off; the object itself stays active, unlike
    // in deactivate().
    if (auto* box = object().getComponent<engine::BoxCollider>())
        box->setEnabled(false);
    if (auto* sprite = object().getComponent<engine::SpriteRenderer>())
        sprite->setEnabled(false);
    for (auto& o : ObjetApparition)
        if (o)
            o->setActive(true);
    if (sound && source) {
        const engine::Vec3 a = source->object().transform().position();
        const engine::Vec3 b = object().transform().position();
        const float d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        // Full volume up to d2 = 80, then 40 / (d2 - 40); the pole at 40 lies inside the
        // full-volume range.
        const float k = 1 - d2 / 40;
        // For example, 20 units away d2 is 400, k is -9 and the volume is about 0.11. The test for
        // 0 keeps d2 = 40 from dividing by zero.
        const float volume = k == 0 ? 1 : std::min(1.0f, std::fabs(1 / k));
        source->playOneShot(ImpactSound, volume);
    }
}

UnitLife* ColideResetJump::lifeOnFirstUse() {
    // Number is read before it is raised, so later requests are still counted but get null, and
    // the callers stop there.
    const bool first = Number == 0;
    Number += 1;
    return first ? fighterLife() : nullptr;
}

void ColideResetJump::Bigger() {
    UnitLife* life = lifeOnFirstUse();
    if (!life)
        return;
    life->BiggerReverseTimer();
    scaleBodies(life->object(), [](engine::RigidBody&, std::size_t) { return kGrowFactor; });
}

void ColideResetJump::Mutate() {
    UnitLife* life = lifeOnFirstUse();
    if (!life)
        return;
    engine::SceneObject& fighter = life->object();
    // Enemies only: 300 life is added to what is left, and the AI fields are set if an
    // EnnemyDirection is found in the fighter, inactive children included.
    if (!life->Joueur) {
        life->MaxHp += 300;
        if (auto* ai = fighter.getComponentInChildren<EnnemyDirection>(true)) {
            ai->ChanceAttack = 1;
            ai->ReposFactor = 75;
            ai->BigUnit = true;
        }
    }
    // The factor is drawn anew for each body, so the parts of one fighter end up out of
    // proportion: one may shrink towards 0.8 while another nearly doubles.
    scaleBodies(fighter,
                [this](engine::RigidBody&, std::size_t) { return random().range(0.8f, 2.0f); });
    std::vector<engine::SpriteRenderer*> sprites;
    fighter.getComponentsInChildren(sprites, true);
    // A sprite whose draw is 3 keeps its colour; the others lose red and blue and get a green of
    // at least 0.7.
    for (engine::SpriteRenderer* s : sprites)
        if (random().range(0, 6) != 3)
            s->color = {0, random().range(0.7f, 1.0f), 0, 1};
}

void ColideResetJump::paralyse() {
    Number += 1;
    // The reset is scheduled before the early return, so a repeated request schedules one too,
    // though only the first goes on to paralyse.
    invoke("ResetEffect", 3.0f, [this] { ResetEffect(); });
    if (Number != 1)
        return;
    UnitLife* life = fighterLife();
    if (!life)
        return;
    if (PlayerDirection* pd = life->playDir.get())
        mana::paralyse(*pd);
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(life->object(), bodies);
    // Stops the rotation of the fighter's bodies, inactive ones included. This class does not lift
    // the freeze itself; it calls ParalyseReverseTimer on the life right after.
    for (engine::RigidBody* b : bodies)
        b->setFreezeRotation(true);
    life->ParalyseReverseTimer();
}

} // namespace game
