/*
 * Turns foot contacts into lift and footing for a fighter. A landing starts the lift, sets the
 * controller's `control` and zeroes the step counters of both feet; the physics step then moves
 * `rg` by `jump` while the lift lasts. The end of a contact stops only the lift, so footing
 * outlasts short hops and goes once both counters pass 40.
 */
#include "game/fighter/Pied.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Contact.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/Carry.h"
#include "game/objects/DestroyInTime.h"
#include "game/view/Cam.h"

#include <algorithm>
#include <vector>

namespace game {

void Pied::describe(engine::FieldTable<Pied>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("rg", &Pied::rg)
        .field("rgPied", &Pied::rgPied)
        .field("jump", &Pied::jump)
        .field("haut", &Pied::haut)
        .field("puissanceJump", &Pied::puissanceJump, R::finite(L::kForce), "base lift strength")
        .field("TimeControll", &Pied::TimeControll)
        .field("DirPLayer", &Pied::DirPLayer, "the fighter's controller")
        .field("count", &Pied::count)
        .field("camParam", &Pied::camParam)
        .field("ParticlePoussiere", &Pied::ParticlePoussiere)
        .field("autrepied", &Pied::autrepied, "the other foot")
        .field("piedNum", &Pied::piedNum)
        .field("Joueur", &Pied::Joueur, "a foot of the player's fighter")
        .field("poussierJoueur", &Pied::poussierJoueur, "the player's dust particles")
        .field("source", &Pied::source, "defaults to the camera's audio source")
        .field("Pas1", &Pied::Pas1, "not played")
        .field("Pas2", &Pied::Pas2)
        .field("sound", &Pied::sound);
}

void Pied::onCreate() {
    rgPied = object().getComponent<engine::RigidBody>();
    if (!source)
        source = cameraAudioSource(scene());
    // Every enemy foot shares one of two dust objects.
    if (!Joueur)
        if (auto* dust = namedObjectWith<DestroyInTime>(scene(), piedNum ? names::ParticleFume
                                                                         : names::ParticleFume1))
            ParticlePoussiere = dust;
}

void Pied::onPhysicsStep() {
    PlayerDirection* dir = DirPLayer.get();
    const float dt = time().fixedDeltaTime;
    // A running kick, a positive `count` or a positive `countJump` holds the lift back without
    // clearing `haut`, so it can resume by itself.
    if (haut && count <= 0 && dir && dir->countJump <= 0 && dir->KickTime <= 0 && rg)
        rg->movePosition(rg->position() + jump * dt + carry::stepOf(ground_.get()));
    ++TimeControll;
    --count;
    // A recent landing of either foot keeps the footing. Counting from 0, the foot stepped first
    // reaches 41 while its partner is still at 40; the partner then clears `control`, and the
    // first foot drops its own `haut` and `ground_` a step later.
    if (TimeControll > 40 && autrepied && autrepied->TimeControll > 40) {
        haut = false;
        ground_ = {};
        if (dir)
            dir->control = false;
    }
}

bool Pied::kickHitboxActive(bool both) const {
    PlayerDirection* dir = DirPLayer.get();
    if (!dir)
        return false;
    // An unset hitbox counts as inactive, so with one missing the `both` test cannot succeed.
    bool a = dir->Kick1 && dir->Kick1->activeInHierarchy();
    bool b = dir->Kick2 && dir->Kick2->activeInHierarchy();
    return both ? (a && b) : (a || b);
}

void Pied::onContactBegin(const engine::Contact& contact) {
    PlayerDirection* dir = DirPLayer.get();
    engine::SceneObject* other = contact.otherObject;
    if (!other || !dir)
        return;
    const std::string& tag = other->tag();
    const bool ground = tag == tags::Sol || tag == tags::Mur || tag == tags::Arme;
    if (ground && dir->KickTime <= 0 && !kickHitboxActive(false)) {
        TimeControll = 0;
        if (autrepied)
            autrepied->TimeControll = 0;
        // With `puissanceJump` at 2, a weapon underfoot lifts at 3 units per second, other ground
        // at 7.5.
        jump.y = puissanceJump + (tag == tags::Arme ? 1.0f : 5.5f);
        haut = true;
        ground_ = other;
        dir->control = true;
        dir->doubleSautvide = false;

        // The landing speed is the foot's speed into what it landed on as the contact began:
        // after the step the solver has already stopped the foot (a hard landing read there
        // shows nothing), and a foot held short by the physics sweep reads a speed that
        // grows step after step while it stands still.
        const engine::Vec2 v = contact.relativeVelocity;
        const float s = v.sqrMagnitude();
        engine::SceneObject* dust = ParticlePoussiere.get();
        const engine::Vec3 at{
            contact.pointCount > 0 ? contact.point(0) : object().transform().position().xy(), 0};
        // `s` is squared: the player's dust needs more than 3 units per second, an enemy's more
        // than 5.
        if (Joueur && s > 9) {
            if (dust && !dust->activeInHierarchy()) {
                dust->transform().setPosition(at);
                if (poussierJoueur) {
                    // A landing at 4 units per second gives 16 / 30, about 0.53; the cap is
                    // reached at 6, where 36 / 30 is 1.2.
                    poussierJoueur->startSize = std::min(s / 30, kLargestDust);
                    poussierJoueur->velocityOverLifetime = {-0.5f * v.x, -0.5f * v.y};
                }
                dust->setActive(true);
            }
        } else if (!Joueur && s > 25) {
            if (dust && !dust->activeInHierarchy()) {
                dust->transform().setPosition(at);
                dust->setActive(true);
            }
        }
    }
    // Unlike ordinary ground, this also acts during a kick, ignores `puissanceJump` and leaves
    // `ground_` as it was.
    if (tag == tags::Rebond) {
        TimeControll = 0;
        if (autrepied)
            autrepied->TimeControll = 0;
        haut = true;
        jump.y = 15;
        dir->control = true;
        dir->doubleSautvide = false;
    }
    // Comes last so that it also cancels a lift granted just above; the footing stays.
    if (kickHitboxActive(true))
        haut = false;
}

const engine::SceneObject* Pied::ground() const {
    return ground_.get();
}

void Pied::onContactEnd(const engine::Contact&) {
    haut = false;
}

} // namespace game
