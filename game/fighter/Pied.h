// One foot: notices ground contact, lifts the fighter's body while it stands on
// something, grants footing and takes it away after a while in the air, and raises dust
// on hard landings.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"

namespace game {

class PlayerDirection;
class Cam;

class Pied : public engine::Component {
public:
    engine::Handle<engine::RigidBody> rg;     // the body lifted while the foot stands
    engine::Handle<engine::RigidBody> rgPied; // the foot's own body, found at creation
    engine::Vec2 jump; // lift velocity, units per second; y set at each landing
    bool haut = false; // standing on something: lifts rg
    float puissanceJump = 0;
    int TimeControll = 0; // steps since this foot last found footing
    engine::Handle<PlayerDirection> DirPLayer;
    int count = 0;                // lift delay, steps; decremented every step without bound
    engine::Handle<Cam> camParam; // not read
    engine::Handle<engine::SceneObject> ParticlePoussiere; // landing dust
    engine::Handle<Pied> autrepied;
    bool piedNum = false; // which of the two shared enemy dust objects this foot uses
    bool Joueur = false;
    engine::Handle<engine::ParticleSystem> poussierJoueur;
    engine::Handle<engine::AudioSource> source;
    engine::AudioClipRef Pas1, Pas2; // not played
    bool sound = false;              // not read

    // The player's landing dust grows with the squared landing speed up to this start
    // size: a hard landing raises a big puff, never one larger than a fighter.
    static constexpr float kLargestDust = 1.2f;

    static void describe(engine::FieldTable<Pied>& t);
    void onCreate() override;
    void onPhysicsStep() override;
    void onContactBegin(const engine::Contact& contact) override;
    void onContactEnd(const engine::Contact& contact) override;

    // What the foot last landed on, kept through the hops of standing until the fighter
    // loses its footing; null after that.
    const engine::SceneObject* ground() const;

private:
    bool kickHitboxActive(bool both) const;

    engine::Handle<engine::SceneObject> ground_;
};

} // namespace game
