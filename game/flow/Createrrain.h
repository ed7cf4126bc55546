// A spawner: when its trigger fires it makes its enemies where it stands. In Level mode a
// fixed group of one template; in Endless mode 0 to 2 enemies drawn from its first few
// enemy types.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class Createrrain : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    engine::Vec3 blocPoolPosition;             // not used by the spawner
    engine::Vec3 Offset;                       // not used by the spawner
    float fireTime = 0;                        // not used by the spawner
    H<engine::SceneObject> bloc;               // the Level-mode template
    int pooledAmount = 3;                      // how many to make
    std::vector<H<engine::SceneObject>> blocs; // not used by the spawner
    bool ModeLevel = true;
    bool LastTrigger = false; // an Endless spawner that never makes zero
    bool ModeEndless = false;
    std::vector<H<engine::SceneObject>> EnnemyType; // Endless templates, at least 8
    int DifficultyLevel = 0; // how many of EnnemyType an Endless spawner draws from

    static void describe(engine::FieldTable<Createrrain>& t);
    void onStart() override;
    void CreaBlocs();
};

} // namespace game
