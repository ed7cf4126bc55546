// A fighter's mana, the fuel of its kicks: `PlayerDirection::ManaPoint`, from 0 to a little
// over 3. Every rule that spends or refills it lives here; the controller, the kick
// hitboxes and the effect zones call these instead of writing the field.
#pragma once

namespace game {

class PlayerDirection;

namespace mana {

// Regeneration stops at this; a tick that starts below it may still go past it once.
inline constexpr float kFull = 3;
// A kick needs more than this; a kick that lands tops the mana up to it.
inline constexpr float kKickThreshold = 1;
// A kick's price: empty-handed, and with a weapon in hand (all that is left when less).
inline constexpr float kKickCost = 0.9f;
inline constexpr float kArmedKickCost = 1.1f;
// Added by each regeneration tick (every 0.5 s): slow while a kick is out of reach, faster
// above the threshold, and a little slower with a weapon in hand.
inline constexpr float kRegenLow = 0.1f, kRegenLowArmed = 0.08f;
inline constexpr float kRegenHigh = 0.2f, kRegenHighArmed = 0.18f;
// Added by a strong kick of a fighter whose kicks refill its mana.
inline constexpr float kStrongKickGain = 0.3f;
// What a paralyse field leaves the fighter.
inline constexpr float kParalysed = 0.5f;

// Whether the mana pays for a kick.
bool canKick(const PlayerDirection& pd);
// Takes a started kick's price.
void payKick(PlayerDirection& pd);
// One regeneration tick (the controller's recupState).
void regenerate(PlayerDirection& pd);
// The gain of a strong kick; it also lifts the mana to the kick threshold.
void rewardStrongKick(PlayerDirection& pd);
// Lifts the mana to the kick threshold; returns whether it was below.
bool refillToKickThreshold(PlayerDirection& pd);
// A paralyse field drains the mana.
void paralyse(PlayerDirection& pd);

} // namespace mana
} // namespace game
