// The debug view's drawing surface: whoever knows the world's invisible parts (colliders,
// joints, contacts) draws them here in world units when the view is switched on (F1).
#pragma once

#include "engine/core/Math.h"

namespace engine {

class DebugCanvas {
public:
    virtual ~DebugCanvas() = default;
    // An outline through the points, closed back to the first when asked.
    virtual void polyline(const Vec2* points, int count, bool closed, Color color) = 0;
    virtual void circle(Vec2 center, float radius, Color color) = 0;
    virtual void segment(Vec2 a, Vec2 b, Color color) = 0;
    // A dot of a fixed size on screen.
    virtual void point(Vec2 p, Color color) = 0;
};

class DebugDrawSource {
public:
    virtual ~DebugDrawSource() = default;
    virtual void debugDraw(DebugCanvas& canvas) = 0;
};

} // namespace engine
