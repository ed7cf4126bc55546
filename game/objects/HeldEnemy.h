// The grab point's one reach into the enemy AI: an enemy hanging from a point turns to
// attacking, and calms down when it lets go.
#pragma once

namespace game {

class PlayerDirection;

namespace heldEnemy {

// The attack chance a hold raises a timid enemy to, and only this value is undone.
inline constexpr float kHeldChance = 0.81f;
// At or below this chance the enemy counts as timid.
inline constexpr float kTimidChance = 0.05f;

// While held: a timid enemy's attack chance rises to 0.81, and its next state roll is the
// one that picks the attack branch. Nothing happens without an AI on the fighter.
void enrage(PlayerDirection& fighter);
// On release: an attack chance still at the held value goes back to 0.
void calm(PlayerDirection& fighter);

} // namespace heldEnemy
} // namespace game
