// The kick hitbox of one leg, active while a kick runs. When it touches something it
// throws the touched body away along the kick, shows the hit burst, gives the kicker its
// footing back, plays a hit sound and feeds the slow-motion controller; after a counted
// hit these effects rest for 0.6 s. Life loss comes from the touched part's receiver.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

namespace game {

class CinematicSystem;
class Cam;
class PlayerDirection;

class Kick : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<CinematicSystem> CamSys;     // found at creation on "Main Camera"
    H<Cam> Cam2;                   // found at creation on "Main Camera"
    float Slow = 0;                // not read
    bool SlowActive = false;       // this fighter's kicks top its mana up
    H<Obj> impactPower;            // this side's hit-burst object, found at creation
    H<Obj> particleActive;         // not read
    H<engine::AudioSource> source; // defaults to the slow-motion controller's source
    engine::AudioClipRef Coup1, Coup2, Coup3, Coup4;
    bool Sound = false; // a hit sound may play now
    bool Ally = false;  // a hitbox of the player's side
    H<PlayerDirection> playerDir;
    H<engine::RigidBody> Pied; // the kicking foot
    H<Obj> AutrePied;          // the other foot
    float ShockValue = 0;      // added to the push strength
    bool TimeHit = false;      // a hit was counted less than 0.6 s ago
    float BaseDamage = 0;      // not read

    static constexpr float kMinPush = 20, kMaxPush = 50;
    static constexpr float kRestAfterHit = 0.6f; // seconds
    static constexpr float kSoundRest = 0.4f;    // seconds
    // A hit this hard (squared contact speed) by a mana-refilling fighter zooms the camera.
    static constexpr float kStrongKick = 900;

    static void describe(engine::FieldTable<Kick>& t);
    void onCreate() override;
    void onContactBegin(const engine::Contact& contact) override;

    void RecupSound() { Sound = true; }
    void ResetCoup() { TimeHit = false; }
    void DesactiveHitbox();

private:
    void burst(engine::SceneObject* touched, bool setDirection);
    void push(const engine::Contact& contact, engine::SceneObject& touched, float s2);
    void strongKick(float s2);
};

} // namespace game
