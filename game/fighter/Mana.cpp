/*
 * Reads and changes ManaPoint in place, with prices and regeneration steps that depend on PosArme;
 * no state is kept here.
 */
#include "game/fighter/Mana.h"

#include "game/fighter/PlayerDirection.h"

namespace game::mana {

bool canKick(const PlayerDirection& pd) {
    return pd.ManaPoint > kKickThreshold;
}

void payKick(PlayerDirection& pd) {
    float& m = pd.ManaPoint;
    // With a weapon, 1.05 mana allows a kick but does not cover the 1.1, so it drops to 0 rather
    // than below.
    if (!pd.PosArme)
        m -= kKickCost;
    else if (m >= kArmedKickCost)
        m -= kArmedKickCost;
    else
        m = 0;
}

void regenerate(PlayerDirection& pd) {
    float& m = pd.ManaPoint;
    if (m < kKickThreshold)
        m += pd.PosArme ? kRegenLowArmed : kRegenLow;
    else if (m < kFull)
        m += pd.PosArme ? kRegenHighArmed : kRegenHigh;
    else
        m = kFull;
}

void rewardStrongKick(PlayerDirection& pd) {
    float& m = pd.ManaPoint;
    if (m < kFull)
        m += kStrongKickGain;
    if (m < kKickThreshold)
        m = kKickThreshold;
}

bool refillToKickThreshold(PlayerDirection& pd) {
    if (!(pd.ManaPoint < kKickThreshold))
        return false;
    // Exactly 1 still fails canKick, so more mana must come in before a kick starts.
    pd.ManaPoint = kKickThreshold;
    return true;
}

void paralyse(PlayerDirection& pd) {
    pd.ManaPoint = kParalysed;
}

} // namespace game::mana
