/*
 * Without a game manager, the static DifficultyLevel keeps whatever value it had.
 */
#include "game/flow/WorldVar.h"

#include "game/flow/GameManag.h"

namespace game {

void WorldVar::onStart() {
    if (GameManag* manager = findGameManag(scene()))
        DifficultyLevel = manager->difficultyLevel;
}

} // namespace game
