// Spins its object for ever at a fixed rate about its own axis (blades, fans, gears). The
// direction is drawn once at start: four times in ten it spins the other way.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class permaRotation : public engine::Component {
public:
    float turnSpeed = 0; // degrees per physics step
    int sens = 0;        // the draw in -5..4 that decided the direction

    static void describe(engine::FieldTable<permaRotation>& t);
    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace game
