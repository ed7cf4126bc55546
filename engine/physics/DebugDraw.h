// What the physics world reports to a debug view: collider outlines, joint anchors and the
// contact points of the last step, in world units. Read-only; nothing here is Box2D.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;

struct DebugShapeInfo {
    const Collider* collider = nullptr;
    int layer = 0;
    bool trigger = false;
    bool isStatic = false; // static scenery or a static body
    bool awake = true;
};

enum class DebugJointKind { Hinge, Distance, Fixed };

class DebugDrawSink {
public:
    virtual ~DebugDrawSink() = default;
    // A closed convex outline.
    virtual void polygon(const Vec2* points, int count, const DebugShapeInfo& info) = 0;
    // `axis` is a unit vector showing the body's rotation.
    virtual void circle(Vec2 center, float radius, Vec2 axis, const DebugShapeInfo& info) = 0;
    virtual void segment(Vec2 a, Vec2 b, const DebugShapeInfo& info) = 0;
    // The anchor on the joint's own body and on the connected body or world; they sit on
    // each other while the joint holds.
    virtual void joint(Vec2 anchor, Vec2 connectedAnchor, DebugJointKind kind) = 0;
    // A point of a touching contact; `normal` points from the first shape to the second.
    virtual void contactPoint(Vec2 point, Vec2 normal) = 0;
};

} // namespace engine
