// A shuttling platform or lift moved through its own rigid body (kinematic, or dynamic held
// up by other means): each step it asks the solver to reach its position plus the leg, so
// whoever stands on it is carried by friction and contacts instead of being left behind by
// a teleport. Legs are distances per physics step.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

#include "engine/core/Math.h"
#include <cstdint>

namespace game {

class MoviblePhysic : public engine::Component {
public:
    engine::Vec2 Moove1; // first leg, units per physics step
    int time1Max = 0, time1Actual = 0;
    engine::Vec2 Moove2; // second leg
    int time2Max = 0, time2Actual = 0;
    int timePauseMax = 0, timePauseActual = 0;
    int state = 0; // 1 first leg, 2 second leg, 3 pause; anything else stands still
    engine::Handle<engine::RigidBody> objectMov; // its own body, taken at start

    static void describe(engine::FieldTable<MoviblePhysic>& t);
    void onStart() override;
    void onPhysicsStep() override;

    // How far the platform goes during the current physics step (zero in its pause, or
    // when it does not run): what its riders add to their own moves. The same whether its
    // own step has already run in this step or not.
    engine::Vec2 stepMove() const;

private:
    std::int64_t movedStep_ = -1; // the physics step of the last move
    engine::Vec2 lastMove_;
};

} // namespace game
