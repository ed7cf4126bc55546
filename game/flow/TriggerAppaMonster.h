// A spawn trigger: when a body of the player enters it, it switches the objects it names
// on and off, makes every spawner under it release its enemies, and removes itself, all on
// the first frame after the contact. The exit stays shut while any trigger is left.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "game/flow/Createrrain.h"

#include <vector>

namespace game {

class TriggerAppaMonster : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    std::vector<H<engine::SceneObject>> Object;      // switched on at the release
    std::vector<H<Createrrain>> createurObject;      // spawners here and below, found at start
    std::vector<H<engine::SceneObject>> ObjetEnleve; // switched off at the release
    bool Production = false;                         // the player has entered

    static void describe(engine::FieldTable<TriggerAppaMonster>& t);
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace game
