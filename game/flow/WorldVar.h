// Counters shared by the whole play scene: living enemies, whether that number changed,
// and the difficulty of this run. The component on the play scene copies the difficulty
// from the game manager when it starts.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class WorldVar : public engine::Component {
public:
    static inline int Ennemy = 0;               // living enemies
    static inline bool ChangeNumEnnemy = false; // set when Ennemy changes, cleared by the exit door
    static inline int DifficultyLevel = 0;      // 0..2, from the game manager at scene start

    void onStart() override;
};

} // namespace game
