// The fighter controller: the same class drives the player's stickman (from the left
// joystick and the screen buttons) and every enemy (from the AI, which writes the same
// fields). Each step it steers one hand, switches between standing and crouching, runs a
// kick's force phase and counts down the kick's cooldown.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/input/Joystick.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"

#include <cstdint>
#include <vector>

namespace game {

class Cam;
class Pied;
class Equilibre;
class Jambe;
class arme;

// Why a tap on "Kick" started no kick, for the hint that says so.
enum class KickRefusal : std::uint8_t { None, NoDirection, UpwardWithoutFooting, Cooldown, NoMana };

class PlayerDirection : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    bool Joueur = false; // the player's fighter
    bool Ally = false;   // on the player's side: layers 9/13/15, else 12/14/16
    H<Obj> Perso;        // the fighter's root, carrying its life
    H<Cam> Cam2;         // looked up at creation
    H<engine::RigidBody> Tete;
    engine::Vec2 direction;  // steering of the hand this step
    engine::Vec2 direction2; // steering before the upward cut: aim of throws and kicks
    float speed = 0;         // hand speed, units per second
    int state = 0;           // 0 standing, 1 crouching
    bool ChangeState = false;
    H<engine::RigidBody> rb;  // the steered hand
    H<engine::RigidBody> rb2; // the second steering body: recoils, brakes, drag
    H<engine::Joystick> leftJoystick;
    H<engine::Joystick> rightJoystick; // not read
    bool control = false;              // footing: may raise the hand
    float stunBras = 0;                // arm stun; the hand is free again at 1 or less
    int countJump = 0;                 // while 1 or more the feet do not lift
    H<Pied> piedScript1;
    H<engine::RigidBody> Pied1;
    H<Pied> piedScript2;
    H<engine::RigidBody> Pied2;
    bool doubleSautvide = false;
    H<Equilibre> corpsScript1;
    H<Equilibre> corpsScript2; // its object carries the posture hinge
    H<engine::SpriteRenderer> BoutonGrab;
    H<engine::SpriteRenderer> BoutonBas;
    bool AI = false;
    H<engine::RigidBody> mainSecondaire; // the second hand, found at creation
    H<Jambe> jambe1, jambe2;
    float ManaPoint = 0;
    H<engine::SpriteRenderer> ManaColor;
    H<Obj> ManaBar; // its horizontal scale shows the mana
    int powerTimeKick = 0;
    int powerIntensityKick = 0;
    bool Hit = false;    // no takes or throws at all
    engine::Vec2 DirHit; // not read
    float PowerHit = 0;  // not read
    float DistanceArme = 0;
    bool PosArme = false; // holds a weapon
    bool Kick = false;    // a kick's force phase runs
    int KickTime = 0;
    int CooldownKick = 0;
    engine::Vec2 DirFrappe; // the kick vector: direction x strength
    float PowerKick = 0;
    H<Obj> Kick1, Kick2;
    H<engine::HingeJoint> JointArme;
    engine::JointAngleLimits LimitArme;
    H<Obj> ShootButton;
    H<arme> RangeWeapon; // the weapon last found in reach by a take, normally the held one
    H<engine::AudioSource> source;
    engine::AudioClipRef JetArme, Dash, Grab, cantDash;
    H<Obj> grabObjectName;
    std::vector<H<Obj>> armeMap;
    H<Obj> SlowTime;
    H<Obj> Viseur;
    H<Obj> PermaLevel; // not read
    // Ours: the last refused kick's reason, and a count of refusals, so that the same
    // reason twice shows twice.
    KickRefusal kickRefusal = KickRefusal::None;
    int kickRefusals = 0;

    static void describe(engine::FieldTable<PlayerDirection>& t);
    void onCreate() override;
    void onPhysicsStep() override;

    void onFrame() override;

    // Mana regeneration and the mana bar.
    void recupState();
    // The screen buttons: acts on the button under a touch that began at this screen
    // position (pixels, z 0).
    void checkTouch(engine::Vec3 pos);
    // Lights the take button while a free weapon is within reach (or a weapon is held).
    void AffichageGrab();

    // Squared reach of a take: weapons must be closer than 7 units.
    static constexpr float kReach2 = 49;
    static constexpr int kKickCooldown = 40;

    // The posture hinge's limits while standing and crouching.
    static constexpr float kStandingLimit = 25;
    static constexpr float kCrouchingLimit = 90;

private:
    void applyPosture();
    void assignLayers();
    void throwWeapon();
    void takeWeapon();
    void startKick();
    void refuseKick(KickRefusal why) { kickRefusal = why, ++kickRefusals; }
    void play(const engine::AudioClipRef& clip, float volume);

    std::vector<engine::SceneObject*> weaponScratch_; // reused by the tag lookups
};

} // namespace game
