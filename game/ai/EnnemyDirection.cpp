/*
 * Runs an enemy on two repeating timers that steer the same controller. ChangeStateAi turns a roll
 * into StateIA and a direction; FightSchema then acts on that state, getting up, breaking loose,
 * shooting, preparing a kick or walking to a weapon. A prepared kick goes from prepareAttack
 * through a delayed PunchState to dashKick, and AttackPrep holds both timers off meanwhile.
 * Position and Cible carry the current goal, a fighter or a weapon, between these steps. onCreate
 * has to fill the lists, timings and saved speed before the first tick.
 */
#include "game/ai/EnnemyDirection.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/WeaponHold.h"
#include "game/weapons/arme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

void EnnemyDirection::describe(engine::FieldTable<EnnemyDirection>& t) {
    using E = EnnemyDirection;
    t.field("DirControl", &E::DirControl, "the controller this AI steers")
        .field("Unit", &E::Unit, "the fighter's life")
        .field("WeaponRatio", &E::WeaponRatio, "roll 0..100 at or above: go for a weapon")
        .field("JumpRatio", &E::JumpRatio, "roll at or above (below WeaponRatio): jump")
        .field("AssisRatio", &E::AssisRatio, "roll at or above (below JumpRatio): crouch")
        .field("FuiteRatio", &E::FuiteRatio, "roll at or above (below AssisRatio): flee")
        .field("AttackRatio", &E::AttackRatio, "roll at or above (below FuiteRatio): attack")
        .field("NormalRatio", &E::NormalRatio, "roll at or above (below AttackRatio): stand")
        .field("IntState", &E::IntState, "the roll the next state change uses")
        .field("StateIA", &E::StateIA, "0 stand, 1 attack, 2 flee, 3 crouch, 4 jump, 5 weapon")
        .field("Cible", &E::Cible, "from this fighter to its goal")
        .field("target", &E::target, "unit direction of the prepared attack")
        .field("Position", &E::Position, "world position of the goal")
        .field("Distance", &E::Distance, "squared-distance bound of the target search")
        .field("ChanceAttack", &E::ChanceAttack, "0..1, chance that a fight tick attacks")
        .field("Arme", &E::Arme, "the weapon sought")
        .field("PlayerDir", &E::PlayerDir, "last fighter looked at by the target search")
        .field("ListArme", &E::ListArme, "weapons known; filled at creation when empty")
        .field("ListJoueur", &E::ListJoueur, "fighters to target; filled at creation when empty")
        .field("source", &E::source, "defaults to the camera's audio source")
        .field("Dash", &E::Dash, "attack sound")
        .field("Grab", &E::Grab, "take sound")
        .field("JetArme", &E::JetArme, "throw sound")
        .field("ReposFactor", &E::ReposFactor, "kick cooldown per attack, steps; set at creation")
        .field("AttackSpeed", &E::AttackSpeed, "quick attacker: cooldown 100, not 150")
        .field("flecheDir", &E::flecheDir, "arrow shown while an attack is prepared")
        .field("AttackPrep", &E::AttackPrep, "an attack is being prepared")
        .field("speed", &E::speed, "the controller's normal speed, saved at creation")
        .field("actualHp", &E::actualHp, "life when the preparation began")
        .field("BigUnit", &E::BigUnit, "a giant: hurt while preparing, attacks anyway")
        .field("DelayAttack", &E::DelayAttack, "seconds from preparation to kick; by difficulty")
        .field("ArmeDepart", &E::ArmeDepart, "weapon template held from the first step");
}

float EnnemyDirection::delayFor(int difficulty) {
    switch (std::clamp(difficulty, 0, 2)) {
    case 0:
        return 1.0f;
    case 1:
        return 0.6f;
    default:
        return 0.3f;
    }
}

// Only the hardest level raises the chance, and only one below one half: 0.4 becomes 0.6, while
// 0.5 and above stay as set.
float EnnemyDirection::chanceFor(int difficulty, float chance) {
    return std::clamp(difficulty, 0, 2) == 2 && chance < 0.5f ? chance * 1.5f : chance;
}

float EnnemyDirection::throwVolume(float d2) {
    return d2 <= 100 ? 1.0f : 100 / d2;
}

float EnnemyDirection::dashVolume(float d2) {
    if (d2 == 100)
        return 1; // the law's pole: right at 10 it is as loud as it gets
    // The raw value exceeds 1 on both sides of the pole, so it is capped: 50 gives 2 and plays at
    // 1, 200 gives exactly 1, 400 gives a third.
    return std::min(1.0f, std::abs(1 / (1 - d2 / 100)));
}

// For a goal at (-4, 0) with rolls 4 and 2 the aim is (-5, 0.5): one unit past the target and half
// a unit up. An i of -1 falls short by a quarter unit instead.
engine::Vec2 EnnemyDirection::aimWithJitter(engine::Vec2 to, int i, int j) {
    const float side = to.x < 0 ? -1.0f : 1.0f;
    return to + engine::Vec2{side * static_cast<float>(i), static_cast<float>(j)} * kJitterScale;
}

void EnnemyDirection::onCreate() {
    // The rig carries a dormant AI; a template that sets the controller wakes it.
    if (!DirControl)
        return;
    // A life set on the object wins, then the one on the controller's Perso, then one found up the
    // hierarchy. Finding none is allowed: alive() then holds and stunned() does not.
    if (!Unit && DirControl->Perso)
        Unit = DirControl->Perso->getComponent<UnitLife>();
    if (!Unit)
        Unit = object().getComponentInParent<UnitLife>();

    DelayAttack = delayFor(WorldVar::DifficultyLevel);
    ChanceAttack = chanceFor(WorldVar::DifficultyLevel, ChanceAttack);
    // Saved before any attack can lower it, since PunchState restores this value after each
    // preparation.
    speed = DirControl->speed;
    ReposFactor = AttackSpeed ? 100 : 150;
    if (!source)
        if (Obj* cam = scene().find(names::MainCamera))
            source = cam->getComponent<engine::AudioSource>();

    // An empty first slot marks the whole list as missing or stale and has it rebuilt; later empty
    // slots are skipped during the searches.
    if (ListJoueur.empty() || !ListJoueur.front())
        fillTargets();
    if (ListArme.empty() || !ListArme.front())
        fillWeapons();

    IntState = random().range(0, 101);
    ChangeStateAi();

    // Drawn once per enemy, so that enemies do not act in step.
    const float r1 = random().range(0.3f, 3.0f), r2 = random().range(1.0f, 3.0f);
    const float r3 = random().range(0.5f, 3.0f), r4 = random().range(0.5f, 1.0f);
    invokeRepeating("ChangeStateAi", r1, r2, [this] { ChangeStateAi(); });
    invokeRepeating("FightSchema", r3, r4, [this] { FightSchema(); });

    DirControl->AI = true;
}

void EnnemyDirection::onStart() {
    // The starting weapon is made once every object of the fighter's own load has been
    // created (a weapon sets itself free at its creation), then held like any take.
    if (!ArmeDepart || !DirControl || !DirControl->rb || DirControl->PosArme)
        return;
    const engine::RigidBody& hand = *DirControl->rb;
    Obj& made = scene().instantiate(*ArmeDepart, engine::Vec3{hand.position(), 0}, hand.rotation());
    arme* weapon = made.getComponent<arme>();
    if (!weapon)
        return;
    ListArme.emplace_back(weapon);
    Arme = &made;
    weaponHold::take(*DirControl, *weapon);
}

bool EnnemyDirection::alive() const {
    return !Unit || Unit->MaxHp > 0;
}

bool EnnemyDirection::stunned() const {
    return Unit && Unit->stun;
}

engine::Vec3 EnnemyDirection::position() const {
    return object().transform().position();
}

float EnnemyDirection::listenerDistance2() const {
    if (!source)
        return 0;
    return (source->object().transform().position().xy() - position().xy()).sqrMagnitude();
}

// The joint sits on the weapon's own object, so the weapon is reached through it. Both PosArme and
// the joint must be there, otherwise the hand counts as empty.
arme* EnnemyDirection::heldWeapon() const {
    const PlayerDirection* pd = DirControl.get();
    if (!pd || !pd->PosArme || !pd->JointArme)
        return nullptr;
    return pd->JointArme->object().getComponent<arme>();
}

bool EnnemyDirection::lying() const {
    const PlayerDirection* pd = DirControl.get();
    if (!pd || StateIA == 3 || stunned() || pd->Kick ||
        (pd->Kick1 && pd->Kick1->activeInHierarchy()))
        return false;
    // Folds the rotation into -180 to 180, so 350 reads as a lean of -10 and not as lying, while
    // 300 reads as -60 and can.
    const float lean = std::remainder(object().transform().rotation(), 360.0f);
    const bool still = !pd->rb2 || pd->rb2->velocity().sqrMagnitude() < kLyingSpeed2;
    return std::abs(lean) > kLyingLean && still;
}

// Call it once per fight tick, since each call moves lastX_ and the counter. Only x is compared,
// so a climb straight up counts as no headway. With moves of 0.1 and 0.2 on two walking ticks the
// counter reaches 2, the answer is true and counting starts over.
bool EnnemyDirection::stuck() {
    const float x = position().x;
    const bool walking = (StateIA == 1 || StateIA == 5) &&
                         (Position - position()).xy().sqrMagnitude() > kAttackReach2;
    if (walking && std::abs(x - lastX_) < kStuckMove)
        ++stillTicks_;
    else
        stillTicks_ = 0;
    lastX_ = x;
    if (stillTicks_ < kStuckTicks)
        return false;
    stillTicks_ = 0;
    return true;
}

// PlayerDir is the fighter attaque() stopped at, or the last one it looked at when none qualified,
// hence the tests of side and activity again. When they fail, the old goal stands.
void EnnemyDirection::refreshTarget() {
    // The goal as it stands now, not where the last state change saw it.
    const PlayerDirection* other = PlayerDir.get();
    if (StateIA != 1 || !other || !DirControl || other->Ally == DirControl->Ally ||
        !other->isActiveAndEnabled())
        return;
    Position = other->object().transform().position();
    DirControl->direction = (Position - position()).xy().normalized();
}

void EnnemyDirection::play(const engine::AudioClipRef& clip, float volume) {
    if (source)
        source->playOneShot(clip, volume);
}

void EnnemyDirection::fillTargets() {
    fighterScratch_.clear();
    scene().findAllWithTag(tags::Direction, fighterScratch_);
    ListJoueur.clear();
    ListJoueur.reserve(fighterScratch_.size() + 8); // room for a few that join later
    for (Obj* o : fighterScratch_)
        ListJoueur.emplace_back(o);
    fighterScratch_.clear();
}

void EnnemyDirection::fillWeapons() {
    weaponScratch_.clear();
    scene().findObjectsOfType(weaponScratch_);
    ListArme.clear();
    ListArme.reserve(weaponScratch_.size() + 8);
    for (arme* a : weaponScratch_)
        ListArme.emplace_back(a);
    weaponScratch_.clear();
}

// The thresholds are tested from the top, so the first one reached wins: with 80, 60, 40, 20, 10
// and 0, a roll of 70 jumps and one of 15 attacks. A roll below NormalRatio leaves state and
// direction as they were. While an attack is prepared the pending roll is kept for later.
void EnnemyDirection::ChangeStateAi() {
    if (!alive() || AttackPrep || !DirControl)
        return;
    PlayerDirection& pd = *DirControl;
    const int s = IntState;
    if (s >= WeaponRatio) {
        directionArme();
    } else if (s >= JumpRatio) {
        StateIA = 4;
        pd.direction = {pd.direction.x, 1.3f};
    } else if (s >= AssisRatio) {
        StateIA = 3;
        pd.direction = {0, -1};
    } else if (s >= FuiteRatio) {
        StateIA = 2;
        pd.direction = -Cible.normalized();
    } else if (s >= AttackRatio) {
        attaque();
    } else if (s >= NormalRatio) {
        StateIA = 0;
        pd.direction = {0, 0};
    }
    IntState = random().range(0, 101);
}

// The order is a priority: getting up comes first, then breaking loose, and each ends the tick
// with a kick thrown without arrow or delay. Only then do the attacking states act, and last the
// walk to a weapon.
void EnnemyDirection::FightSchema() {
    if (!alive() || AttackPrep || !DirControl)
        return;
    PlayerDirection& pd = *DirControl;
    if (lying()) {
        const float side = Position.x < position().x ? -1.0f : 1.0f;
        target = engine::Vec2{0.6f * side, -0.8f};
        dashKick();
        return;
    }
    refreshTarget();
    // stuck() is asked first so that its counter is kept up to date on stunned ticks too.
    if (stuck() && !stunned()) {
        const float side = Position.x < position().x ? -1.0f : 1.0f;
        target = engine::Vec2{0.8f * side, 0.6f};
        dashKick();
        return;
    }
    if ((StateIA == 4 || StateIA == 1) && !stunned()) {
        const float c = random().range(0.0f, 1.0f);
        const int k = random().range(0, 2);
        const bool kicking = pd.Kick || (pd.Kick1 && pd.Kick1->activeInHierarchy());
        if (c < ChanceAttack && !kicking && alive()) {
            // A jump leaves this at 0, which fails the shooting test, and the state test rules out
            // a kick, so a jumping tick changes only the direction.
            float d2 = 0;
            if (StateIA == 4) {
                pd.direction = {0, 0.8f};
            } else {
                // Aim jitter, a little up and past the target.
                const int i = random().range(-1, 6), j = random().range(-1, 6);
                // The jitter goes into Cible itself, so the distance tests below use the jittered
                // aim and not the true offset.
                Cible = aimWithJitter((Position - position()).xy(), i, j);
                d2 = Cible.sqrMagnitude();
                pd.direction = Cible.normalized();
                target = pd.direction;
            }
            arme* held = heldWeapon();
            // Within the kick's reach the kick prepared below keeps the hand on its own aim.
            if (held && held->rangeWeapon && d2 > kShootInAttack2) {
                // Between 2 and 6 units the gun fires along the aim already set, because a kick is
                // prepared on it in the same tick. Farther out shootAt() aims from the gun, and
                // subtracting the true offset from Cible gives back just the jitter.
                if (d2 < kAttackReach2)
                    held->Shoot = true;
                else
                    shootAt(*held, Cible - (Position - position()).xy());
            }
            if (d2 < kAttackReach2 && StateIA != 4 && !AttackPrep)
                prepareAttack();
        } else {
            arme* held = heldWeapon();
            const float c2 = Cible.sqrMagnitude();
            // Reached when the attack roll fails or a kick is running. The coin toss in k lets a
            // gun in range fire on about half of these ticks.
            if (held && held->rangeWeapon && k == 1 && c2 > kShootMin2 && c2 < kShootMax2)
                shootAt(*held, {0, 0});
        }
    }
    if (StateIA == 5)
        directionArme();
}

// The shot leaves from the gun, which the hand holds well above the torso that the goal
// is measured from: fired along the torso-to-torso line it passes over the head of a
// fighter standing a few units away. So the aim is taken from the gun to the goal (with the
// attack's jitter, if any), and given to the hand at once so that the weapon's next step
// fires along it whichever of the two steps first. A gun with nothing to fire (empty, or
// no bullet at rest in its pool) is not aimed.
void EnnemyDirection::shootAt(arme& gun, engine::Vec2 jitter) {
    gun.Shoot = true;
    if (!gun.hasRound())
        return; // nothing would leave: the hand keeps walking at the goal
    PlayerDirection& pd = *DirControl;
    const engine::Vec2 line = Position.xy() + jitter - gun.object().transform().position().xy();
    if (line.sqrMagnitude() > 0) {
        pd.direction = line.normalized();
        pd.direction2 = pd.direction;
    }
}

void EnnemyDirection::prepareAttack() {
    if (flecheDir) {
        flecheDir->setActive(true);
        const float angle = std::atan2(target.y, target.x) * 180 / std::numbers::pi_v<float>;
        // The arrow points up at rotation 0, hence the 90 degrees: a target of (1, 0) turns it to
        // -90.
        flecheDir->transform().setRotation(angle - 90);
    }
    DirControl->speed = kPrepSpeed;
    invoke("PunchState", DelayAttack, [this] { PunchState(); });
    AttackPrep = true;
    actualHp = Unit ? Unit->MaxHp : 0;
}

// Runs DelayAttack seconds after the preparation. The speed goes back first, so a cancelled attack
// does not leave the fighter slow. Any change in life counts as hurt; a giant ignores it unless
// stunned. On success dashKick hides the arrow and clears AttackPrep, so only the cancelled path
// does it here.
void EnnemyDirection::PunchState() {
    PlayerDirection* pd = DirControl.get();
    if (pd)
        pd->speed = speed;
    const bool hurt = Unit && Unit->MaxHp != actualHp;
    const bool holdsOn = BigUnit && !stunned();
    if (!pd || !alive() || (hurt && !holdsOn)) {
        if (flecheDir)
            flecheDir->setActive(false);
        AttackPrep = false;
        return;
    }
    dashKick();
}

// The dash-kick itself, as the prepared attack and the get-up both throw it along `target`.
void EnnemyDirection::dashKick() {
    PlayerDirection* pd = DirControl.get();
    play(Dash, dashVolume(listenerDistance2()));

    pd->direction = target;
    pd->direction2 = target;
    pd->Kick = true;
    pd->KickTime = kKickSteps;
    pd->CooldownKick = ReposFactor;
    pd->DirFrappe = pd->direction2 * pd->PowerKick;
    // The impulse on rb2 runs against the kick. With a positive PowerKick, the get-up kick aimed
    // at (0.6, -0.8) therefore pushes the body up and back, which is what lifts it.
    if (pd->rb2)
        pd->rb2->addImpulse(-pd->DirFrappe);
    // The controller turns them back on when the force phase ends.
    for (engine::Component* c : {static_cast<engine::Component*>(pd->corpsScript1.get()),
                                 static_cast<engine::Component*>(pd->corpsScript2.get()),
                                 static_cast<engine::Component*>(pd->piedScript1.get()),
                                 static_cast<engine::Component*>(pd->piedScript2.get())})
        if (c)
            c->setEnabled(false);
    if (pd->Kick1)
        pd->Kick1->setActive(true);
    if (pd->Kick2)
        pd->Kick2->setActive(true);

    if (flecheDir)
        flecheDir->setActive(false);
    AttackPrep = false;
}

// Called both by a state change and by each fight tick in state 5, so the walk is corrected as it
// goes. It hands over to attaque(), which leaves state 5, when a weapon is in hand or none is
// near.
void EnnemyDirection::directionArme() {
    if (!DirControl)
        return;
    PlayerDirection& pd = *DirControl;
    if (pd.Hit)
        return;
    if (pd.PosArme) {
        attaque();
        return;
    }
    StateIA = 5;
    if (ListArme.empty() || !ListArme.front())
        fillWeapons();

    const engine::Vec2 me = position().xy();
    // Wider than the walking limit: a free weapon 50 units away (2500) is still stored in Arme,
    // but the 1600 test then sends the fighter to attack instead.
    float best = kWeaponBound2;
    arme* nearest = nullptr;
    for (const H<arme>& h : ListArme) {
        arme* a = h.get();
        if (!a || a->Equiped || !a->object().activeInHierarchy())
            continue;
        const float d2 = (a->object().transform().position().xy() - me).sqrMagnitude();
        if (d2 < best) { // strictly: of two at the same distance the first one stays
            best = d2;
            nearest = a;
        }
    }
    if (nearest)
        Arme = &nearest->object();
    if (!nearest || best >= kWeaponSearch2) {
        attaque();
        return;
    }
    Obj& weapon = nearest->object();
    Position = weapon.transform().position();
    Cible = Position.xy() - me;
    pd.direction = Cible.normalized();

    if (best < kTakeReach2 && !nearest->Equiped && weapon.compareTag(tags::Arme) &&
        weapon.activeInHierarchy()) {
        if (listenerDistance2() < kGrabHearing2)
            play(Grab, 1);
        pd.speed = kSpeedAfterTake;
        weaponHold::take(pd, *nearest);
    }
}

// State 1 is set before the search and stays even when no target is found; goal and direction then
// keep their old values.
void EnnemyDirection::attaque() {
    if (!DirControl)
        return;
    PlayerDirection& pd = *DirControl;
    Distance = kTargetBound2;
    StateIA = 1;
    if (ListJoueur.empty() || !ListJoueur.front())
        fillTargets();

    const engine::Vec3 me = position();
    bool found = false;
    for (const H<Obj>& h : ListJoueur) {
        Obj* o = h.get();
        if (!o)
            continue;
        PlayerDirection* other = o->getComponent<PlayerDirection>();
        if (!other)
            continue;
        // Recorded before the tests, so after a successful search it is the chosen fighter, which
        // refreshTarget() then follows.
        PlayerDir = other;
        // Dead, stunned and trapped fighters have their controller switched off.
        if (other->Ally == pd.Ally || !other->isActiveAndEnabled())
            continue;
        const engine::Vec3 at = o->transform().position();
        const float d2 = (at - me).sqrMagnitude();
        if (d2 < Distance) {
            // The first fighter of the other side within reach, not the nearest.
            Distance = d2;
            Cible = (at - me).xy();
            Position = at;
            pd.direction = Cible.normalized();
            found = true;
            break;
        }
    }
    if (!found || !pd.PosArme)
        return;
    const int v = random().range(0, 100);
    arme* held = heldWeapon();
    // The roll covers 0 to 99 and equality counts: a chanceTrow of 30 throws on 31 rolls in 100, a
    // negative one never.
    if (held && held->chanceTrow >= v) {
        pd.direction2 = pd.direction;
        TrowWeapon();
    }
}

void EnnemyDirection::TrowWeapon() {
    if (!DirControl || !DirControl->PosArme)
        return;
    play(JetArme, throwVolume(listenerDistance2()));
    weaponHold::release(*DirControl, weaponHold::Release::Throw); // sets the thrower's speed
}

} // namespace game
