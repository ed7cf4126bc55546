/*
 * Switches a sprite on or off by comparing its skin number with the worn one. While
 * SkinManager::worn is still -1, the start leaves the sprite's enabled state untouched.
 */
#include "game/ui/skinJoueur.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ui/SkinManager.h"

namespace game {

void skinJoueur::describe(engine::FieldTable<skinJoueur>& t) {
    t.field("Number", &skinJoueur::Number, engine::FieldRange::between(0, 30),
            "the skin this sprite belongs to");
}

void skinJoueur::onStart() {
    if (SkinManager::worn >= 0)
        wear(SkinManager::worn);
}

void skinJoueur::wear(int worn) {
    if (auto* s = object().getComponent<engine::SpriteRenderer>())
        s->setEnabled(Number == worn);
}

} // namespace game
