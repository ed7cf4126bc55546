// A crumbling block: from the moment it is switched on it shrinks a little every physics
// step and disappears once it is nearly gone. Switched on again, it starts from full size.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class chutebloc : public engine::Component {
public:
    float time = 0;       // current size (the object's scale on every axis)
    float ShieldBase = 0; // full size; replaced at start by the object's own x scale
    float lowShield = 0;  // shrink per physics step

    // Below this size the block is gone.
    static constexpr float kGone = 0.05f;

    static void describe(engine::FieldTable<chutebloc>& t);
    void onEnable() override;
    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace game
