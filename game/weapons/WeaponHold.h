// Taking and letting go of a weapon: the one place that hangs a weapon from a fighter's
// hand and takes it off again. The player's buttons, the enemy AI and the death drop all go
// through here, so a weapon's held and released situations are the same whoever causes them.
#pragma once

#include "engine/core/Math.h"

namespace game {

class PlayerDirection;
class arme;

namespace weaponHold {

// Hangs `weapon` from the holder's steered hand: held situation (tag "Untagged", the
// holder's hitting layer, `Equiped`, `Porteur`), hinge connected with its own angle
// limits, a firearm's collider off. Sets the controller's `PosArme`, `JointArme`,
// `LimitArme` and `RangeWeapon`. Returns false, changing nothing, when the weapon has no
// hinge to hang from. Sounds, the camera, the hand speed and the player's screen objects
// are the caller's.
bool take(PlayerDirection& holder, arme& weapon);

enum class Release {
    Throw, // flung along the holder's aim: impulse, spin and the thrown mass
    Drop,  // let fall where the hand is (the holder died): stopped, freed two steps later
};

// Lets go of the held weapon: released situation (the holder's thrown layer, `Equiped`
// and `SlowActive` clear, `Porteur` kept), hinge off, the weapon placed at the hand, a
// firearm's collider on again; the player's reticle and shoot button go. Clears
// `PosArme`. Nothing happens to a weapon when no hinge was ever connected.
void release(PlayerDirection& holder, Release how);

// Impulse, spin and mass of a thrown weapon.
inline constexpr float kThrowImpulse = 6;
inline constexpr float kThrowSpin = -2;
inline constexpr float kThrownMass = 2;
// Hand speed of a fighter that has just thrown, units per second.
inline constexpr float kSpeedAfterThrow = 16;
// Release countdown of a dropped weapon: free on the second step after the drop.
inline constexpr int kDropCountdown = 3;

} // namespace weaponHold
} // namespace game
