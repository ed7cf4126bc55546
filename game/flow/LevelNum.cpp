#include "game/flow/LevelNum.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"
#include "game/Names.h"
#include "game/flow/GameManag.h"

namespace game {

void LevelNum::describe(engine::FieldTable<LevelNum>& t) {
    t.field("Level", &LevelNum::Level, "0: Endless, 1..30: a level, 31: all finished")
        .field("conseq", &LevelNum::conseq, "consecutive finishes")
        .field("GameManagerTemplate", &LevelNum::GameManagerTemplate,
               "made when the play scene starts without a GameManager");
}

void LevelNum::onCreate() {
    if (instance && instance.get() != this) {
        scene().destroy(object());
        return;
    }
    if (instance)
        return;
    instance = this;
    scene().dontDestroyOnLoad(object());
    GameManag* manager = findGameManag(scene());
    if (!manager && GameManagerTemplate) {
        // Started without the menu: the manager arrives with the values its scene object
        // has in the menu, and survives from here on like the menu's own.
        engine::SceneObject& made = scene().instantiate(*GameManagerTemplate);
        made.setName(names::GameManager);
        manager = made.getComponent<GameManag>();
    }
    if (manager)
        Level = manager->level;
    else
        engine::logLine("LEVLE PERMA DATA: no GameManager to take the level from");
}

std::string LevelNum::endlessText() const {
    // conseq starts at 1 and gains one per finished corridor.
    const int finished = conseq - 1;
    return finished > 0 ? "Endless - " + std::to_string(finished) + " cleared" : "Endless";
}

} // namespace game
