#include "game/objects/HeldEnemy.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "game/combat/FighterParts.h"
#include "game/fighter/PlayerDirection.h"

namespace game::heldEnemy {

namespace {

template <class T> T* fieldOf(engine::Component& c, const char* name, engine::FieldKind kind) {
    const engine::ComponentType* type = engine::ComponentRegistry::global().typeOf(c);
    const engine::FieldInfo* f = type ? type->field(name) : nullptr;
    return f && f->value.kind == kind ? static_cast<T*>(f->in(c)) : nullptr;
}

float* chanceAttack(engine::Component& ai) {
    return fieldOf<float>(ai, "ChanceAttack", engine::FieldKind::Float);
}

} // namespace

void enrage(PlayerDirection& fighter) {
    engine::Component* ai = componentNamed(fighter.object(), kAiType);
    if (!ai)
        return;
    if (float* chance = chanceAttack(*ai); chance && *chance <= kTimidChance)
        *chance = kHeldChance;
    int* roll = fieldOf<int>(*ai, "IntState", engine::FieldKind::Int);
    const int* attack = fieldOf<int>(*ai, "AttackRatio", engine::FieldKind::Int);
    if (roll && attack)
        *roll = *attack;
}

void calm(PlayerDirection& fighter) {
    engine::Component* ai = componentNamed(fighter.object(), kAiType);
    if (!ai)
        return;
    if (float* chance = chanceAttack(*ai); chance && *chance == kHeldChance)
        *chance = 0;
}

} // namespace game::heldEnemy
