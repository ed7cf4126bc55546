/*
 * Scales an object up by a fixed amount each physics step and returns to the scale read at
 * creation when disabled.
 */
#include "game/combat/Explosion.h"

#include "engine/core/SceneObject.h"

namespace game {

void Explosion::describe(engine::FieldTable<Explosion>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("taille", &Explosion::taille, R::nonNegative(L::kScale))
        .field("tailleMin", &Explosion::tailleMin, R::nonNegative(L::kScale))
        .field("Agrandissement", &Explosion::Agrandissement, R::finite(L::kScale));
}

void Explosion::onCreate() {
    taille = tailleMin = object().transform().localScale().x;
}

void Explosion::onPhysicsStep() {
    // The scale is applied before it grows, so the starting size is shown first: 1, 1.5, 2 for a
    // growth of 0.5.
    object().transform().setLocalScale({taille, taille, taille});
    taille += Agrandissement;
}

void Explosion::onDisable() {
    taille = tailleMin;
}

} // namespace game
