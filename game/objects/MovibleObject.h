// A shuttling object moved straight through its transform: out along a first leg, back
// along a second, a pause, and again. Legs are velocities in its own axes, units per second.
// For a platform that carries fighters use MoviblePhysic, which moves through the solver.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace game {

class MovibleObject : public engine::Component {
public:
    engine::Vec2 Moove1; // first leg, units per second in the object's own axes
    int time1Max = 0, time1Actual = 0;
    engine::Vec2 Moove2; // second leg
    int time2Max = 0, time2Actual = 0;
    int timePauseMax = 0, timePauseActual = 0;
    int state = 0; // 1 first leg, 2 second leg, 3 pause; anything else stands still

    static void describe(engine::FieldTable<MovibleObject>& t);
    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace game
