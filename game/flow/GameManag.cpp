#include "game/flow/GameManag.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/Names.h"
#include "game/flow/GameSettings.h"

namespace game {

void GameManag::describe(engine::FieldTable<GameManag>& t) {
    t.field("level", &GameManag::level, "0: Endless mode, 1..30: a level")
        .field("LevelMax", &GameManag::LevelMax, "the saved levelMax, read at start")
        .field("difficultyLevel", &GameManag::difficultyLevel, "0 easiest .. 2 hardest")
        .field("MusicSound", &GameManag::MusicSound, "sound on");
}

void GameManag::onCreate() {
    // The copy that comes with a reload must be gone before anything of the new scene
    // looks the name up.
    if (!instance) {
        instance = this;
        scene().dontDestroyOnLoad(object());
    } else if (instance.get() != this) {
        scene().destroy(object());
    }
}

void GameManag::onStart() {
    LevelMax = GameSettings::get(engine(), GameSettings::LevelMax);
}

GameManag* findGameManag(engine::Scene& scene) {
    engine::SceneObject* o = scene.find(names::GameManager);
    return o ? o->getComponent<GameManag>() : nullptr;
}

} // namespace game
