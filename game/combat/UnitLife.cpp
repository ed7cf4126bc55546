#include "game/combat/UnitLife.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/FighterParts.h"
#include "game/combat/HpBarre.h"
#include "game/combat/PowerUpListe.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/arme.h"

namespace game {

void UnitLife::describe(engine::FieldTable<UnitLife>& t) {
    using R = engine::FieldRange;
    namespace L = engine::limits;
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
    scene().findAllWithTag("PowerUp", tagged);
    Relache.assign(tagged.begin(), tagged.end());
    if (!source)
        if (engine::SceneObject* cam = scene().find("Main Camera"))
            source = cam->getComponent<engine::AudioSource>();
    if (playDir && playDir->object().layer() == kEnemyLayer) {
        WorldVar::Ennemy += 1;
        WorldVar::ChangeNumEnnemy = true;
        count = true;
    }
}

void UnitLife::onPhysicsStep() {
    if (!(MaxHp < 0))
        return;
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
    PlayerDirection* pd = playDir.get();
    if (!pd || !pd->PosArme)
        return;
    if (Joueur) {
        if (pd->ShootButton)
            pd->ShootButton->setActive(false);
        if (pd->Viseur)
            pd->Viseur->setActive(false);
    }
    pd->PosArme = false;
    engine::HingeJoint* joint = pd->JointArme.get();
    if (!joint)
        return; // the holding was never connected: nothing hangs from the hand
    engine::SceneObject& weapon = joint->object();
    if (auto* body = weapon.getComponent<engine::RigidBody>())
        body->setVelocity({0, 0});
    arme* a = weapon.getComponent<arme>();
    if (a) {
        a->Equiped = false;
        a->SlowActive = false;
        a->TimeStopDegat = 3;
    }
    weapon.setLayer(pd->Ally ? 15 : 16);
    joint->setEnabled(false);
    joint->setUseLimits(false);
    weapon.setActive(false);
    if (pd->rb) {
        weapon.transform().setPosition(pd->rb->object().transform().position());
        weapon.transform().setRotation(pd->rb->object().transform().rotation());
    }
    if (a && a->rangeWeapon)
        if (auto* col = weapon.getComponent<engine::Collider>())
            col->setEnabled(true);
    weapon.setActive(true);
    joint->setConnectedBody(nullptr);
}

void UnitLife::deathSequence() {
    PlayerDirection* pd = playDir.get();
    // 1.
    if (Joueur && PauseButton)
        PauseButton->setActive(false);
    // 2.
    dropPickUp();
    // 3.
    if (count) {
        WorldVar::Ennemy -= 1;
        WorldVar::ChangeNumEnnemy = true;
    }
    // 4, 5.
    if (pd) {
        if (pd->Kick1)
            pd->Kick1->setActive(false);
        if (pd->Kick2)
            pd->Kick2->setActive(false);
    }
    if (Remove)
        Remove->setActive(false);
    // 6.
    InstantDeath = false;
    if (pd)
        pd->KickTime = 20;
    // 7.
    if (!Death_) {
        const int cry = random().range(0, 3);
        play(cry == 0 ? Mort1 : cry == 1 ? Mort2 : Mort3, 0.5f);
        Death_ = true;
    }
    // 8.
    dropWeapon();
    // 9.
    setScripts(false);
    engine::SceneObject& me = object();
    // 10. One joint in five goes limp.
    if (!Joueur) {
        std::vector<engine::HingeJoint*> joints;
        me.getComponentsInChildren(joints, true);
        for (engine::HingeJoint* j : joints)
            if (random().range(0, 5) == 1)
                j->setUseLimits(false);
    }
    // 11.
    std::vector<engine::SpriteRenderer*> sprites;
    me.getComponentsInChildren(sprites, true);
    for (engine::SpriteRenderer* s : sprites)
        s->color.a = 0.5f;
    // 12. Its own weapons become ground.
    std::vector<arme*> weapons;
    me.getComponentsInChildren(weapons, true);
    for (arme* w : weapons) {
        if (auto* col = w->object().getComponent<engine::Collider>())
            col->setEnabled(false);
        w->object().setLayer(0);
        w->object().setTag("sol");
    }
    // 13.
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->object().setLayer(kCorpseLayer);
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
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->setBodyType(engine::BodyType::Static);
    std::vector<engine::Collider*> colliders;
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
    if (MaxHp > 0) {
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
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(object(), bodies);
    for (engine::RigidBody* b : bodies)
        b->setVelocity({0, 0});
    play(electric, 1);
}

void UnitLife::ParalyseReverse() {
    std::vector<engine::RigidBody*> bodies;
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
    std::vector<engine::SpriteRenderer*> sprites;
    me.getComponentsInChildren(sprites, true);
    for (engine::SpriteRenderer* s : sprites)
        s->color.a = 1;
    DeathTime = 0;
    InstantDeath = false;
    PermaDeath = false;
    std::vector<arme*> weapons;
    me.getComponentsInChildren(weapons, true);
    for (arme* w : weapons)
        if (auto* col = w->object().getComponent<engine::Collider>())
            col->setEnabled(true);
    std::vector<engine::RigidBody*> bodies;
    fighterBodies(me, bodies);
    for (engine::RigidBody* b : bodies)
        b->object().setLayer(kPlayerBodyLayer);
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
