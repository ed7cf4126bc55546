// A pooled bullet, fired by a firearm or a turret. On its first contact of each flight it
// shows a hit burst of its side, sounds, and pushes a fighter it struck; the player's
// bullets also shake the camera and ask for slow motion. The damage is its effect zone's
// and the end of its flight its timer's and its vanish-on-contact component's.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

namespace game {

class CinematicSystem;
class Cam;

class bullet : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<CinematicSystem> CamSys;              // on "Main Camera", found at start
    H<Cam> Cam2;                            // on "Main Camera", found at start
    H<Obj> impactPowerAlly;                 // player side's hit effect (template)
    H<Obj> impactPowerEnnemy;               // enemy side's hit effect (template)
    H<engine::AudioSource> source;          // defaults to the camera's audio source
    engine::AudioClipRef ImpactSound;       // on scenery
    engine::AudioClipRef ImpactSoundJoueur; // on a fighter's body
    bool joueurBullet = false;              // fired by the player: set by the weapon
    H<Obj> trajectoire;                     // marker shown ahead of an enemy bullet
    engine::Vec2 Velocity;                  // flight velocity sampled 0.1 s after firing
    bool KnockbackEn = true;                // the flight's first contact is still to come

    // How far ahead of the bullet the trajectory marker goes, along its up axis.
    static constexpr float kMarkerAhead = 25;
    // Pushes of a bullet's first contact.
    static constexpr float kPushBody = 50, kPushCentre = 100, kPushCentre2 = 80;

    static void describe(engine::FieldTable<bullet>& t);
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onContactBegin(const engine::Contact& contact) override;

    void SetVeloce();
    void setTrajectoire();

private:
    void findCamera();
    void burst(engine::SceneObject* effect, const engine::Contact& contact,
               engine::SceneObject& touched);
};

} // namespace game
