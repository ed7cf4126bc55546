// The enemy AI: steers an ordinary fighter through its controller, as the joystick and the
// buttons would. A slow schedule picks a behaviour by a weighted roll (stand, attack, flee,
// crouch, jump, go for a weapon); a faster one, in the attacking states, shoots, prepares a
// telegraphed dash-kick or keeps walking to a weapon; knocked down or caught on something,
// it kicks its way back up or on, as a player would. Works on either side: it goes for the
// fighters of the other side.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

#include <vector>

namespace game {

class PlayerDirection;
class UnitLife;
class arme;

class EnnemyDirection : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<PlayerDirection> DirControl; // the controller this AI steers
    H<UnitLife> Unit;              // the fighter's life
    // Thresholds on the roll 0..100, meant to descend in this order; a roll at or above a
    // threshold (and below the one before it) picks that state. Above 100 switches it off.
    int WeaponRatio = 0, JumpRatio = 0, AssisRatio = 0, FuiteRatio = 0, AttackRatio = 0,
        NormalRatio = 0;
    int IntState = 0;              // the roll the next state change uses
    int StateIA = 0;               // 0 stand, 1 attack, 2 flee, 3 crouch, 4 jump, 5 go for a weapon
    engine::Vec2 Cible;            // from this fighter to its goal (target or weapon)
    engine::Vec2 target;           // unit direction of the attack being prepared
    engine::Vec3 Position;         // world position of the goal
    float Distance = 0;            // squared-distance bound of the target search
    float ChanceAttack = 0;        // 0..1: a fight tick in an attacking state tries to attack
    H<Obj> Arme;                   // the weapon sought
    H<PlayerDirection> PlayerDir;  // the last fighter the target search looked at
    std::vector<H<arme>> ListArme; // the weapons this AI knows
    std::vector<H<Obj>> ListJoueur; // the fighters' controller objects it may target
    H<engine::AudioSource> source;  // defaults to the camera's; also the listener position
    engine::AudioClipRef Dash, Grab, JetArme;
    int ReposFactor = 0;      // kick cooldown loaded at each attack, physics steps
    bool AttackSpeed = false; // a quick attacker: cooldown 100 instead of 150
    H<Obj> flecheDir;         // the arrow shown while an attack is prepared
    bool AttackPrep = false;
    float speed = 0;       // the controller's normal speed, saved at creation
    float actualHp = 0;    // the life when the preparation began
    bool BigUnit = false;  // a giant: attacks even when hurt while preparing, unless stunned
    float DelayAttack = 0; // seconds from the preparation to the kick
    // A weapon template the fighter holds from its first step, if set.
    H<Obj> ArmeDepart;

    // Steps of the AI's kick force phase.
    static constexpr int kKickSteps = 15;
    // Hand speeds: while preparing an attack, after a take (a throw sets its own).
    static constexpr float kPrepSpeed = 3, kSpeedAfterTake = 8;
    // Squared distances: weapons sought within 40, taken within 7; a firearm fires between
    // 7 and 65 away outside an attack, beyond 2 in one.
    static constexpr float kWeaponSearch2 = 1600, kTakeReach2 = 49;
    static constexpr float kShootMin2 = 49, kShootMax2 = 4225, kShootInAttack2 = 4;
    // Attacks are prepared within 6: the dash-kick carries a fighter 2 to 4 units, so one
    // prepared from 35 away is spent on thin air, and the walk up is made at the preparing
    // speed. The aim jitter, drawn -1..5 on each axis, counts in quarter units at this
    // reach (a whole unit of jitter turned a kick from 2 away by up to 70 degrees), and its
    // x is turned toward the target, so that it errs past the target on either side
    // instead of pulling every kick toward +x.
    static constexpr float kAttackReach = 6, kAttackReach2 = kAttackReach * kAttackReach;
    static constexpr float kJitterScale = 0.25f;
    // Lying: the lower torso turned more than 40 degrees from upright (walking leans up to
    // 36) and slower than 1 unit per second.
    // The AI then kicks down and toward its target, the way a player gets back up.
    static constexpr float kLyingLean = 40, kLyingSpeed2 = 1;
    // Stuck: walking at a goal beyond the attack's reach and less than 0.3 further along on
    // two fight ticks in a row (caught on a weapon on the floor, a step, a body). The AI
    // then dashes on toward the goal, a little upward, as a player would.
    static constexpr float kStuckMove = 0.3f;
    static constexpr int kStuckTicks = 2;
    static constexpr float kTargetBound2 = 1000000, kWeaponBound2 = 100100;
    // The take sound plays only when the fighter is within 20 of the listener.
    static constexpr float kGrabHearing2 = 400;

    static void describe(engine::FieldTable<EnnemyDirection>& t);
    void onCreate() override;
    void onStart() override;

    void ChangeStateAi();
    void FightSchema();
    void directionArme();
    void attaque();
    void TrowWeapon();
    void PunchState();

    // The delay from preparation to attack, and the attack chance, at a difficulty.
    static float delayFor(int difficulty);
    static float chanceFor(int difficulty, float chance);
    // One-shot volumes by the squared distance to the listener: the throw is full within
    // 10 and falls off as 100 / d2; the dash as |1 / (1 - d2 / 100)|, full within 14.1.
    static float throwVolume(float d2);
    static float dashVolume(float d2);
    // The aim of an attack at a goal `to` away, with the jitter rolls i and j (-1..5).
    static engine::Vec2 aimWithJitter(engine::Vec2 to, int i, int j);
    // The fighter lies on the ground and should get up (not crouching on purpose, not
    // stunned, not kicking).
    bool lying() const;

private:
    bool alive() const;
    bool stunned() const;
    engine::Vec3 position() const;
    float listenerDistance2() const;
    arme* heldWeapon() const;
    void prepareAttack();
    void shootAt(arme& gun, engine::Vec2 jitter);
    void dashKick();
    void refreshTarget();
    void fillTargets();
    void fillWeapons();
    void play(const engine::AudioClipRef& clip, float volume);

    bool stuck();

    float lastX_ = 0;    // where the last fight tick found the fighter
    int stillTicks_ = 0; // fight ticks in a row without headway toward a far goal
    std::vector<arme*> weaponScratch_;
    std::vector<Obj*> fighterScratch_;
};

} // namespace game
