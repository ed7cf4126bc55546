// The entry elevator: the player starts in its closed cabin; 0.4 s after it appears the
// doors slide open over 80 physics steps, and once open the cabin's walls let the player
// out and the component switches itself off.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/flow/DoorHalves.h"

#include <vector>

namespace game {

class EntryAsce : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    static constexpr float FermeturePorte = door::FermeturePorte;
    static constexpr float OuverturePorte = door::OuverturePorte;
    static constexpr float kOpenDelay = 0.4f; // seconds before the doors start to open

    bool ouvert = false;                     // the doors are opening
    H<engine::SceneObject> PorteD;           // right half
    H<engine::SceneObject> PorteG;           // left half
    float OuvertureDep = 0;                  // current opening
    bool OuvertTotal = false;                // fully open
    std::vector<H<engine::BoxCollider>> lol; // the cabin's walls
    H<engine::SceneObject> AscenseurBox;     // the object whose box colliders close the cabin

    static void describe(engine::FieldTable<EntryAsce>& t);
    void onStart() override;
    void onPhysicsStep() override;

    void OpenGate() { ouvert = true; }
};

} // namespace game
