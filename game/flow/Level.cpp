/*
 * Checks the tile's number against the saved LevelMax once, as the tile starts; locked_ then keeps
 * the answer for locked().
 */
#include "game/flow/Level.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/GameSettings.h"

namespace game {

void Level::describe(engine::FieldTable<Level>& t) {
    t.field("level", &Level::level, "the tile's level number");
}

void Level::onStart() {
    // Equal counts as reached: with LevelMax at 5, tile 5 stays open and tile 6 locks.
    if (GameSettings::get(engine(), GameSettings::LevelMax) >= level)
        return;
    locked_ = true;
    if (auto* s = object().getComponent<engine::SpriteRenderer>())
        s->color = kLocked;
    if (auto* c = object().getComponent<engine::BoxCollider>())
        c->setEnabled(false);
}

} // namespace game
