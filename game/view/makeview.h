// The pulse: makes an object (a button, a highlight) breathe by growing and shrinking its
// scale by a tenth, a little every physics step.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class makeview : public engine::Component {
public:
    float taille = 0;           // the current scale
    float normaltaille = 0;     // the scale at creation
    float Maxtaille = 0;        // upper turning point
    float Mintaille = 0;        // lower turning point
    bool grow = false;          // growing now
    bool newButtonGrwo = false; // flattened: the height follows taille x 0.5 + 0.1

    static constexpr float kSwing = 1.1f;
    static constexpr float kStepsPerUnit = 150; // the scale moves normaltaille / 150 a step

    static void describe(engine::FieldTable<makeview>& t);
    void onCreate() override;
    void onPhysicsStep() override;
};

} // namespace game
