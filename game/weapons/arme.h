// The weapon component: every melee weapon and firearm is a free rigid body carrying one.
// A fighter's take hangs it from the steered hand on the weapon's own hinge; the weapon
// then follows the holder's aim, fires from its bullet pool and turns back into a free
// weapon once a throw or a drop has come to rest.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"

#include <vector>

namespace engine {
struct Contact;
}

namespace game {

class PlayerDirection;
class CinematicSystem;
class Cam;
class bullet;

class arme : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    // The layer and tag of a free weapon, which anyone may take.
    static constexpr int kFreeLayer = 17;
    static constexpr const char* kFreeTag = "arme";

    bool Equiped = false;            // held by someone
    float speed = 0;                 // pull of a held weapon along the aim
    float speedCharge = 0;           // drive of a held melee weapon during a kick, units/s
    H<engine::RigidBody> rb;         // own body, found at creation
    engine::Vec2 direction;          // last aim of the holder; the firing direction
    H<PlayerDirection> Porteur;      // the holder; kept after a release
    int TimeStopDegat = 0;           // release countdown, steps; free when it is 1
    H<Obj> impactPowerAlly;          // "Effect Ally", found at creation
    H<Obj> impactPowerEnnemy;        // "Effect Ennemy", found at creation
    H<Obj> trailSword;               // optional swing trail
    bool stopRot = false;            // a rotation freeze runs
    int rotationTime = 0;            // steps left of the rotation freeze
    int collisionTime = 0;           // steps before the next contact is handled
    int munition = 0;                // shots left
    bool rangeWeapon = false;        // a firearm
    int ReloadTime = 0;              // reload delay, steps
    int Reload = 0;                  // steps since the last shot
    bool Shoot = false;              // a request to fire
    float ShootPower = 0;            // impulse of a fired bullet
    H<Obj> ParticleShoot;            // muzzle flash
    std::vector<H<Obj>> BulletStock; // bullet pool
    H<engine::AudioSource> source;   // defaults to the camera's audio source
    engine::AudioClipRef ShootSound, NoBulletSound;
    engine::AudioClipRef colSolSound, colArmeSound1, colArmeSound2, colArmeSound3;
    engine::AudioClipRef colStickmanSound, colStickmanSound2, colStickmanSound3;
    engine::AudioClipRef colWooshSound1, colWooshSound2, colWooshSound3, colWooshSound4,
        colWooshSound5;
    bool Sound = false;        // contacts may sound and push; set every 0.6 s
    int chanceTrow = 0;        // percent chance that an enemy throws it
    H<CinematicSystem> CamSys; // found at creation
    H<Cam> Cam2;               // found at creation
    bool SlowActive = false;   // held by the player
    H<engine::SpriteRenderer> apparanceGun;
    float ShockValue = 0;        // extra strength of a hit's pushes
    float mass = 0;              // body mass at creation, restored when free
    bool BlockContact = false;   // freeze rotation after hitting an untagged object
    float KnockbackPower = 0;    // factor of a shot's recoil on the holder
    int Damage = 0;              // base bullet damage
    float KnockbackWeapon = 500; // force of the hit-effect object's area push

    // Release countdown while held; a handled contact sets 2 so a released weapon is free
    // on the next step.
    static constexpr int kHeldCountdown = 100, kFreeNextStep = 2;
    // Below this squared speed a released weapon is at rest.
    static constexpr float kRestSpeed2 = 0.04f;
    // Steps that a handled contact keeps the next ones out.
    static constexpr int kContactRest = 10;
    // Rotation freeze after hitting an untagged object, and after a bullet.
    static constexpr int kBlockFreeze = 20, kBulletFreeze = 10;
    // Swing trail: angular speed that lights it, degrees per second.
    static constexpr float kTrailSpin = 450;
    // Firing almost straight down: below this direction.y the recoil is multiplied.
    static constexpr float kDownShot = -0.8f, kDownRecoil = 3.5f;

    static void describe(engine::FieldTable<arme>& t);
    void onCreate() override;
    void onPhysicsStep() override;
    void onContactBegin(const engine::Contact& contact) override;

    void RecupSound() { Sound = true; }
    // A shot would leave now: ammunition left and a pooled bullet at rest (the pool is
    // filled from the scene's bullets as the shot fills it, if it is still empty).
    bool hasRound();

private:
    void stepFree();
    void steer(PlayerDirection& holder);
    void fire(PlayerDirection* holder);
    void fillPool();
    bullet* freeBullet();
    void freeze(int steps);
    void hitBurst(engine::SceneObject& touched, engine::Vec2 at);
    void playerBlow(float s2, float slowDivisor, bool requestSlow);
    // Squared x,y distance from the listener (the object of `source`) to the weapon.
    float listenerDistance2() const;
    void play(const engine::AudioClipRef& clip, float volume);

    std::vector<bullet*> poolScratch_; // reused by the pool fill
};

} // namespace game
