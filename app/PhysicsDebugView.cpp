/*
 * Turns the physics world's debug shapes into coloured lines on a debug canvas. The view hands the
 * world a short-lived adapter, and the world calls back into it for each shape, joint and contact,
 * so neither the world nor the canvas needs to know the other.
 */
#include "app/PhysicsDebugView.h"

#include "engine/physics/DebugDraw.h"
#include "engine/physics/PhysicsWorld.h"

namespace app {

using namespace engine;

namespace {

// The order of the tests matters: a static trigger gets the trigger colour, and awake or asleep
// only shows on shapes that are neither trigger nor static.
Color colourOf(const DebugShapeInfo& info) {
    if (info.trigger)
        return {1, 0.85f, 0.2f, 0.9f};
    if (info.isStatic)
        return {0.4f, 0.9f, 0.4f, 0.9f};
    return info.awake ? Color{0.3f, 0.8f, 1, 0.9f} : Color{0.5f, 0.5f, 0.7f, 0.9f};
}

class Adapter : public DebugDrawSink {
public:
    explicit Adapter(DebugCanvas& c) : canvas_(c) {}
    void polygon(const Vec2* points, int count, const DebugShapeInfo& info) override {
        canvas_.polyline(points, count, true, colourOf(info));
    }
    // The spoke along axis makes rotation visible, which a plain outline would hide.
    void circle(Vec2 center, float radius, Vec2 axis, const DebugShapeInfo& info) override {
        Color c = colourOf(info);
        canvas_.circle(center, radius, c);
        canvas_.segment(center, center + axis * radius, c);
    }
    void segment(Vec2 a, Vec2 b, const DebugShapeInfo& info) override {
        canvas_.segment(a, b, colourOf(info));
    }
    void joint(Vec2 anchor, Vec2 connectedAnchor, DebugJointKind) override {
        Color c{1, 0.3f, 0.3f, 1};
        canvas_.segment(anchor, connectedAnchor, c);
        canvas_.point(anchor, c);
        canvas_.point(connectedAnchor, {1, 0.6f, 0.6f, 1});
    }
    void contactPoint(Vec2 point, Vec2 normal) override {
        Color c{1, 0.2f, 1, 1};
        canvas_.point(point, c);
        canvas_.segment(point, point + normal * 0.3f, c);
    }

private:
    DebugCanvas& canvas_;
};

} // namespace

void PhysicsDebugView::debugDraw(DebugCanvas& canvas) {
    Adapter a(canvas);
    world_.debugDraw(a);
}

} // namespace app
