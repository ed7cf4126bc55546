#include "game/combat/Explosion.h"

#include "engine/core/SceneObject.h"

namespace game {

void Explosion::describe(engine::FieldTable<Explosion>& t) {
    t.field("taille", &Explosion::taille, "current scale")
        .field("tailleMin", &Explosion::tailleMin, "starting scale, taken at creation")
        .field("Agrandissement", &Explosion::Agrandissement, "growth per physics step");
}

void Explosion::onCreate() {
    taille = tailleMin = object().transform().localScale().x;
}

void Explosion::onPhysicsStep() {
    object().transform().setLocalScale({taille, taille, taille});
    taille += Agrandissement;
}

void Explosion::onDisable() {
    taille = tailleMin;
}

} // namespace game
