#include "game/objects/HeldEnemy.h"

#include "engine/core/SceneObject.h"
#include "game/ai/EnnemyDirection.h"
#include "game/fighter/PlayerDirection.h"

namespace game::heldEnemy {

namespace {
EnnemyDirection* aiOf(PlayerDirection& fighter) {
    return fighter.object().getComponent<EnnemyDirection>();
}
} // namespace

void enrage(PlayerDirection& fighter) {
    EnnemyDirection* ai = aiOf(fighter);
    if (!ai)
        return;
    if (ai->ChanceAttack <= kTimidChance)
        ai->ChanceAttack = kHeldChance;
    ai->IntState = ai->AttackRatio;
}

void calm(PlayerDirection& fighter) {
    EnnemyDirection* ai = aiOf(fighter);
    if (ai && ai->ChanceAttack == kHeldChance)
        ai->ChanceAttack = 0;
}

} // namespace game::heldEnemy
