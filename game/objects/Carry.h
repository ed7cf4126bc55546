// Riding on moving platforms. A fighter's steering moves its hand, and its standing feet
// lift its body, to targets in world space; on a platform moved through the solver those
// targets would hold the fighter still while the floor slides away. The feet and the
// controller add to their targets how far the platform under the feet goes this step, so
// a fighter standing or walking on it moves with it.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

class PlayerDirection;

namespace carry {

// How far the moving platform `ground` (its object or the nearest ancestor with a
// MoviblePhysic) goes during the current physics step, whether its own step has run yet
// or not; zero for anything else, or for none.
engine::Vec2 stepOf(const engine::SceneObject* ground);
// The same for the ground under either foot of a fighter (the first foot that stands on a
// moving platform).
engine::Vec2 stepOf(const PlayerDirection& fighter);

} // namespace carry
} // namespace game
