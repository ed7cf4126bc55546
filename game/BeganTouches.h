#pragma once
// The screens act on a touch the moment it begins, wherever it then moves: every touch
// loop of the game (the fighter's buttons, both menus, the skin strip) reads the frame's
// touches this one way.

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace game {

// Calls `act` with the screen position (z 0) of each touch that began this frame.
template <class F> void forEachBeganTouch(const engine::Input& input, F&& act) {
    for (const engine::Touch& t : input.touches())
        if (t.phase == engine::TouchPhase::Began)
            act(engine::Vec3{t.position.x, t.position.y, 0});
}

} // namespace game
