// A hovering bug: every second it picks a new point near where it started and chases it,
// fast while far and slowing as it closes in, so it wanders in a small cloud.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace game {

class BugMoove : public engine::Component {
public:
    engine::Vec2 initDep; // the start point, taken at start
    engine::Vec2 newDep;  // the point it chases now
    float speed = 0;      // pursuit gain: velocity per unit of distance to the point
    float xpos = 0, ypos = 0;
    engine::Vec2 pos; // not read
    int range = 0;    // offsets are drawn in -range..range-1 on each axis

    static constexpr float kPeriod = 1; // seconds between two new points

    static void describe(engine::FieldTable<BugMoove>& t);
    void onStart() override;
    void onPhysicsStep() override;

    void newDepf();
};

} // namespace game
