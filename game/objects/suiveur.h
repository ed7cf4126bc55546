// A follower: chases another object, hovering `delay` above it, faster the further it is.
// When the target is gone it keeps drifting at the last velocity it had.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class suiveur : public engine::Component {
public:
    engine::Handle<engine::SceneObject> ObjectaSuivre;
    float xpos = 0, ypos = 0; // current velocity, units per second
    float delay = 0;          // height kept above the target
    float speed = 0;          // pursuit gain: velocity per unit of distance

    static void describe(engine::FieldTable<suiveur>& t);
    void onPhysicsStep() override;
};

} // namespace game
