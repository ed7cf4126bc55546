// The level carrier on "LEVLE PERMA DATA": the number of the level being played, kept
// through reloads of the play scene (restart, next level) and advanced by the exit door.
// Its object comes with the play scene; a later copy destroys itself as it is created.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <string>

namespace game {

class LevelNum : public engine::Component {
public:
    int Level = 0; // 0: Endless, 1..30: a level, 31: the last level was finished
    static inline engine::Handle<LevelNum> instance; // the surviving carrier
    int conseq = 1;                                  // consecutive finishes
    // The game manager to make when the play scene starts without one (started directly,
    // not through the menu): the same template the menu scene holds.
    engine::Handle<engine::SceneObject> GameManagerTemplate;

    static void describe(engine::FieldTable<LevelNum>& t);
    void onCreate() override;

    void consecLev() { conseq += 1; }
    // The level text of Endless mode: "Endless", then how many corridors this run has
    // finished, so the player sees how far they got.
    std::string endlessText() const;
};

} // namespace game
