// What a contact callback receives: the other collider and its object, the world contact
// points, and how fast the two bodies met.
#pragma once

#include "engine/core/Math.h"

#include <array>

namespace engine {

class Collider;
class SceneObject;

struct Contact {
    // The other side. Always set for a contact begin. For a contact end they are null when
    // the other collider or its object was destroyed before the end was delivered.
    Collider* collider = nullptr;
    SceneObject* otherObject = nullptr;
    // This side's collider (null in an end whose own collider is already gone).
    Collider* thisCollider = nullptr;

    // World contact points as the contact began (none for an end).
    std::array<Vec2, 2> points{};
    int pointCount = 0;
    // Unit normal from this side toward the other side.
    Vec2 normal{};
    // Velocity of this side's body minus the other's, both taken at the contact point, as
    // they were when the contact began and before the solver answered it. A static side
    // counts as still. Zero for an end.
    Vec2 relativeVelocity{};

    Vec2 point(int i) const { return points[static_cast<std::size_t>(i)]; }
};

} // namespace engine
