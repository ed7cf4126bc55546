// Grows its object linearly, step by step, while it is active; a pooled explosion starts
// again from its starting size each time it is switched on.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class Explosion : public engine::Component {
public:
    float taille = 0;         // current scale
    float tailleMin = 0;      // starting scale: the local x scale at creation
    float Agrandissement = 0; // growth per physics step

    static void describe(engine::FieldTable<Explosion>& t);
    void onCreate() override;
    void onPhysicsStep() override;
    void onDisable() override;
};

} // namespace game
