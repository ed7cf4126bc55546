// Counters shared by the whole play scene: living enemies, whether that number changed,
// and the difficulty of this run.
#pragma once

namespace game {

struct WorldVar {
    static inline int Ennemy = 0;               // living enemies
    static inline bool ChangeNumEnnemy = false; // set when Ennemy changes, cleared by the exit door
    static inline int DifficultyLevel = 0;      // 0..2, from the game manager at scene start
};

} // namespace game
