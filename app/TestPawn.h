// The marker of the input test scene: moves by the joystick, and counts the touches that
// begin on each of the three screen buttons, so traces show input at work.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/input/Joystick.h"

namespace app {

class TestPawn : public engine::Component {
public:
    float speed = 4; // world units per second at full stick
    engine::Handle<engine::Joystick> joystick;
    int hits = 0, kicks = 0, shots = 0, misses = 0;

    static void describe(engine::FieldTable<TestPawn>& t);
    void onPhysicsStep() override;
    void onFrame() override;
};

} // namespace app
