// The geometry both elevators share: the opening d of the doors places the two halves
// symmetrically about the cabin's centre and narrows them as they slide apart.
#pragma once

#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class SceneObject;
class BoxCollider;
} // namespace engine

namespace game::door {

inline constexpr float FermeturePorte = 0.9031f; // opening when closed
inline constexpr float OuverturePorte = 1.6964f; // opening when fully open
inline constexpr float kStep = 0.01f;            // per physics step, both ways
inline constexpr float kHalfY = -0.10873f;
inline constexpr float kHalfZ = -0.5f;
inline constexpr float kHalfHeight = 2.923409f;
inline constexpr float kSpan = 3.606f; // a half's width is the span less twice the opening

inline float halfWidth(float d) {
    return kSpan - 2 * d;
}

// Right half at +d, left half at -d, each (span - 2d) wide. Either may be missing.
void placeHalves(float d, engine::SceneObject* right, engine::SceneObject* left);
// The sorting order of the halves' sprites: 0 behind the fighters, 25 in front.
void setHalvesOrder(engine::SceneObject* right, engine::SceneObject* left, int order);
// Every box collider on the cabin object, which closes the cabin while enabled.
void cabinColliders(engine::SceneObject* cabin,
                    std::vector<engine::Handle<engine::BoxCollider>>& out);
void enableAll(const std::vector<engine::Handle<engine::BoxCollider>>& colliders, bool on);

// Closing runs while the opening is still above the closed value. The steps add up in
// float, so the last of the 80 steps lands a hair above or below 0.9031; half a step of
// slack makes it land closed on the 80th step every time.
inline bool stillOpen(float d) {
    return d > FermeturePorte + kStep * 0.5f;
}

} // namespace game::door
