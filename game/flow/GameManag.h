// The game manager on "GameManager": the level and difficulty chosen in the menu, the saved
// highest level, and the sound switch. Its object comes with the menu scene and survives
// every load; a later copy destroys itself as it is created.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class GameManag : public engine::Component {
public:
    static inline engine::Handle<GameManag> instance; // the surviving manager
    int level = 0;           // 0: Endless mode, 1..30: a level; written by the menu
    int LevelMax = 0;        // "levelMax", read at start
    int difficultyLevel = 0; // 0..2, copied into the world counters by each play scene
    bool MusicSound = false; // sound on

    static void describe(engine::FieldTable<GameManag>& t);
    void onCreate() override;
    void onStart() override;

    void ReverseSound() { MusicSound = !MusicSound; }
};

// The manager on "GameManager", or null.
GameManag* findGameManag(engine::Scene& scene);

} // namespace game
