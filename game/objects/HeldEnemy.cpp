/*
 * Edits the AI component on the fighter's own object in place; a second enrage leaves the already
 * raised chance at 0.81.
 */
#include "game/objects/HeldEnemy.h"

#include "engine/core/SceneObject.h"
#include "game/ai/EnnemyDirection.h"
#include "game/fighter/PlayerDirection.h"

namespace game::heldEnemy {

void enrage(PlayerDirection& fighter) {
    auto* ai = fighter.object().getComponent<EnnemyDirection>();
    if (!ai)
        return;
    if (ai->ChanceAttack <= kTimidChance)
        ai->ChanceAttack = kHeldChance;
    ai->IntState = ai->AttackRatio;
}

void calm(PlayerDirection& fighter) {
    auto* ai = fighter.object().getComponent<EnnemyDirection>();
    if (!ai)
        return;
    // Exact equality holds because enrage stores this very constant.
    if (ai->ChanceAttack == kHeldChance)
        ai->ChanceAttack = 0;
}

} // namespace game::heldEnemy
