#include "game/combat/UnitLife.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/combat/FighterParts.h"
#include "game/combat/HpBarre.h"
#include "game/combat/PowerUpListe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/WeaponHold.h"
#include "game/weapons/arme.h"

namespace game {

namespace {
// The lists a death goes through, kept from one death to the next (made at start-up with
// room for a fighter), so that a death in play allocates nothing.
template <class T> std::vector<T*> reserved() {
    std::vector<T*> list;
    list.reserve(64);
    return list;
}
template <class T> std::vector<T*> deathScratch = reserved<T>();
template <class T> std::vector<T*>& scratch() {
    deathScratch<T>.clear();
    return deathScratch<T>;
}
} // namespace

void UnitLife::describe(engine::FieldTable<UnitLife>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    using U = UnitLife;
    t.field("playDir", &U::playDir)
        .field("MaxHp", &U::MaxHp, R::finite(L::kForce))
        .field("DeathTime", &U::DeathTime, R::count(L::kSteps))
        .field("InstantDeath", &U::InstantDeath)
        .field("PermaDeath", &U::PermaDeath)
        .field("scriptRemove", &U::scriptRemove)
        .field("Joueur", &U::Joueur, "the player's fighter")
        .field("source", &U::source)
        .field("Mort1", &U::Mort1, "death cry")
        .field("Mort2", &U::Mort2, "death cry")
        .field("Mort3", &U::Mort3, "death cry")
        .field("Remove", &U::Remove)
        .field("count", &U::count)
        .field("Relache", &U::Relache)
        .field("stun", &U::stun, "stunned now")
        .field("electric", &U::electric)
        .field("removeBig", &U::removeBig)
        .field("PauseButton", &U::PauseButton)
        .field("RevivePanel", &U::RevivePanel, "shown at the player's final death")
        .field("ReviveButton", &U::ReviveButton)
        .field("ReviveNumber", &U::ReviveNumber)
        .field("hp", &U::hp);
}

void UnitLife::onCreate() {
    std::vector<engine::SceneObject*> tagged;
    scene().findAllWithTag(tags::PowerUp, tagged);
    Relache.assign(tagged.begin(), tagged.end());
    if (!source)
        source = cameraAudioSource(scene());
    if (playDir && playDir->object().layer() == layers::EnemyBody) {
        WorldVar::Ennemy += 1;
        WorldVar::ChangeNumEnnemy = true;
        count = true;
    }
}

void UnitLife::onPhysicsStep() {
    if (!(MaxHp < 0)) {
        // Out of the world there is nothing to stand on: it dies as a fall does. So does a
        // fighter whose bodies the physics lost beyond mending.
        auto* physics = engine().subsystem<engine::PhysicsWorld>();
        if (!physics || !(physics->hasLeftWorld(object()) || physics->hasBrokenDown(object())))
            return;
        MaxHp = -1;
    }
    if (!Death_)
        InstantDeath = true;
    const int finalStep = Joueur ? kPlayerFinalStep : kEnemyFinalStep;
    if (DeathTime == finalStep)
        PermaDeath = true;
    else
        DeathTime += 1;
    if (InstantDeath)
        deathSequence();
    if (PermaDeath)
        finalStage();
}

void UnitLife::play(const engine::AudioClipRef& clip, float volume) {
    if (source)
        source->playOneShot(clip, volume);
}

void UnitLife::setScripts(bool on) {
    for (auto& c : scriptRemove)
        if (c)
            c->setEnabled(on);
}

void UnitLife::dropPickUp() {
    const int roll = random().range(0, 21);
    PowerUpListe* list = nullptr;
    if (!Relache.empty() && Relache[0])
        list = Relache[0]->getComponent<PowerUpListe>();
    engine::RigidBody* at = playDir ? playDir->rb2.get() : nullptr;
    if (!list || !at)
        return; // the scene holds no drop list, or the fighter has no body to drop at
    const engine::Vec3 where = at->object().transform().position();
    auto release = [&](engine::SceneObject* pickUp) {
        pickUp->transform().setPosition(engine::Vec2{where.x, where.y});
        pickUp->setActive(true);
    };
    if (roll >= 16) {
        if (list->Vie && !list->Vie->activeSelf())
            release(list->Vie.get());
    } else if (roll == 13) {
        if (list->Big)
            release(list->Big.get());
    }
    // 14 and 15 only look at the coin: it is not released.
}

void UnitLife::dropWeapon() {
    if (PlayerDirection* pd = playDir.get(); pd && pd->PosArme)
        weaponHold::release(*pd, weaponHold::Release::Drop);
}

void UnitLife::deathSequence() {
    PlayerDirection* pd = playDir.get();
    // A dead player cannot pause; the final stage shows the revive panel instead.
    if (Joueur && PauseButton)
        PauseButton->setActive(false);
    // A chance of a pick-up where the body lies.
    dropPickUp();
    // One living enemy fewer: the exit door watches the counter.
    if (count) {
        WorldVar::Ennemy -= 1;
        WorldVar::ChangeNumEnnemy = true;
    }
    // No more kicks, and the optional Remove object goes.
    if (pd) {
        if (pd->Kick1)
            pd->Kick1->setActive(false);
        if (pd->Kick2)
            pd->Kick2->setActive(false);
    }
    if (Remove)
        Remove->setActive(false);
    // The sequence is done for this death. A kick time above 0 keeps the feet from
    // lifting the body or finding footing.
    InstantDeath = false;
    if (pd)
        pd->KickTime = 20;
    // The death cry, once per death.
    if (!Death_) {
        const int cry = random().range(0, 3);
        play(cry == 0 ? Mort1 : cry == 1 ? Mort2 : Mort3, 0.5f);
        Death_ = true;
    }
    // The held weapon falls free.
    dropWeapon();
    // The fighter's behaviours (balance, feet, controller) stop.
    setScripts(false);
    engine::SceneObject& me = object();
    // An enemy's corpse sags: one joint in five loses its limits.
    if (!Joueur) {
        std::vector<engine::HingeJoint*>& joints = scratch<engine::HingeJoint>();
        me.getComponentsInChildren(joints, true);
        for (engine::HingeJoint* j : joints)
            if (random().range(0, 5) == 1)
                j->setUseLimits(false);
    }
    // Half-transparent sprites mark the corpse.
    std::vector<engine::SpriteRenderer*>& sprites = scratch<engine::SpriteRenderer>();
    me.getComponentsInChildren(sprites, true);
    for (engine::SpriteRenderer* s : sprites)
        s->color.a = 0.5f;
    // Its own weapons become ground.
    std::vector<arme*>& weapons = scratch<arme>();
    me.getComponentsInChildren(weapons, true);
    for (arme* w : weapons) {
        if (auto* col = w->object().getComponent<engine::Collider>())
            col->setEnabled(false);
        w->object().setLayer(layers::Ground);
        w->object().setTag(tags::Sol);
    }
    // Every body turns neutral, so both sides kick the corpse around.
    std::vector<engine::RigidBody*>& bodies = scratch<engine::RigidBody>();
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->object().setLayer(layers::Neutral);
}

void UnitLife::finalStage() {
    PermaDeath = false;
    if (Joueur) {
        time().timeScale = 0;
        if (RevivePanel)
            RevivePanel->setActive(true);
        // One revive per life of the scene: after it the button stays hidden, also when
        // the panel still holds it switched on from the first death.
        if (ReviveButton)
            ReviveButton->setActive(!ReviveNumber);
        return;
    }
    engine::SceneObject& me = object();
    std::vector<engine::RigidBody*>& bodies = scratch<engine::RigidBody>();
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->setBodyType(engine::BodyType::Static);
    std::vector<engine::Collider*>& colliders = scratch<engine::Collider>();
    me.getComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders)
        c->setEnabled(false);
    DeathTime = 301;
    scene().destroy(me);
}

void UnitLife::StunActivate() {
    if (stun)
        return;
    setScripts(false);
    if (scriptRemove.size() > 4 && scriptRemove[4])
        if (auto* c = scriptRemove[4]->object().getComponent<PlayerDirection>()) {
            c->direction = {0, 0};
            c->direction2 = {0, 0};
        }
    stun = true;
    invoke("RemoveStun", Joueur ? 1.0f : 2.0f, [this] { RemoveStun(); });
    if (Joueur && playDir && playDir->BoutonBas)
        playDir->BoutonBas->setEnabled(false);
}

void UnitLife::RemoveStun() {
    // Alive is 0 or more: a fighter stunned down to exactly 0 gets its controls back (with
    // "above 0" it lay switched off for good, neither fighting nor dying).
    if (MaxHp >= 0) {
        if (stun)
            setScripts(true);
        for (std::size_t i : {std::size_t{2}, std::size_t{3}})
            if (i < scriptRemove.size() && scriptRemove[i])
                if (auto* foot = scriptRemove[i]->object().getComponent<Pied>())
                    foot->haut = false;
        if (scriptRemove.size() > 4 && scriptRemove[4])
            if (auto* c = scriptRemove[4]->object().getComponent<PlayerDirection>()) {
                c->control = false;
                c->KickTime = 0;
                c->CooldownKick = 0;
            }
        if (Joueur && playDir && playDir->BoutonBas)
            playDir->BoutonBas->setEnabled(true);
    }
    stun = false;
}

void UnitLife::BiggerReverseTimer() {
    invoke("BiggerReverse", 10.0f, [this] { BiggerReverse(); });
}

void UnitLife::BiggerReverse() {
    play(removeBig, 0.4f);
    scaleBodies(object(), [](engine::RigidBody&, std::size_t) { return 1 / 1.5f; });
}

void UnitLife::ParalyseReverseTimer() {
    invoke("ParalyseReverse", 1.5f, [this] { ParalyseReverse(); });
    std::vector<engine::RigidBody*>& bodies = scratch<engine::RigidBody>();
    fighterBodies(object(), bodies);
    for (engine::RigidBody* b : bodies)
        b->setVelocity({0, 0});
    play(electric, 1);
}

void UnitLife::ParalyseReverse() {
    std::vector<engine::RigidBody*>& bodies = scratch<engine::RigidBody>();
    fighterBodies(object(), bodies);
    for (engine::RigidBody* b : bodies)
        b->setFreezeRotation(false);
}

void UnitLife::ReviveJoueur() {
    PlayerDirection* pd = playDir.get();
    InstantDeath = false;
    if (pd)
        pd->KickTime = 0;
    Death_ = false;
    setScripts(true);
    engine::SceneObject& me = object();
    std::vector<engine::SpriteRenderer*>& sprites = scratch<engine::SpriteRenderer>();
    me.getComponentsInChildren(sprites, true);
    for (engine::SpriteRenderer* s : sprites)
        s->color.a = 1;
    DeathTime = 0;
    InstantDeath = false;
    PermaDeath = false;
    std::vector<arme*>& weapons = scratch<arme>();
    me.getComponentsInChildren(weapons, true);
    for (arme* w : weapons)
        if (auto* col = w->object().getComponent<engine::Collider>())
            col->setEnabled(true);
    std::vector<engine::RigidBody*>& bodies = scratch<engine::RigidBody>();
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->object().setLayer(layers::PlayerBody);
    if (pd) {
        if (pd->Viseur)
            pd->Viseur->setActive(false);
        if (pd->ShootButton)
            pd->ShootButton->setActive(false);
        if (pd->BoutonBas)
            pd->BoutonBas->setEnabled(true);
    }
}

} // namespace game
