// Turns a collider's primitives into Box2D fixtures on one body, and the pose of a collider
// relative to its body. Included only by this folder's sources.
#pragma once

#include "engine/physics/WorldImpl.h"

#include <vector>

namespace engine::physics_detail {

// Turns a collider's primitives into fixtures on one body, at a pose relative to it.
// Degenerate pieces (collinear, tiny, NaN) are left out rather than handed to Box2D.
class FixtureBuilder : public ColliderShapeSink {
public:
    FixtureBuilder(b2Body& body, Collider& c, Vec2 position, float degrees, std::vector<void*>& out)
        : body_(body), collider_(c), position_(position), degrees_(degrees), out_(out) {}

    void circle(Vec2 center, float radius) override;
    void polygon(const Vec2* points, int count) override;
    void chain(const Vec2* points, int count) override;

private:
    static constexpr float kMinSize = 0.0001f;
    static constexpr float kMinArea = 0.00001f;
    static constexpr float kMinSegment = 2 * b2_linearSlop;

    // Into the body's frame; far points are pulled in, NaN stays NaN and is left out.
    Vec2 place(Vec2 p) const;
    void addPiece(const Vec2* piece, int n);
    void add(const b2Shape& shape);

    b2Body& body_;
    Collider& collider_;
    Vec2 position_;
    float degrees_;
    std::vector<void*>& out_;
};

// A collider object's pose in its body's frame (or the world's, for scenery), with the
// object's world scale.
struct RelativePose {
    Vec2 position;
    float degrees;
    Vec2 scale;
};

RelativePose poseIn(const SceneObject& colliderObj, const SceneObject* bodyObj);
bool samePose(const RelativePose& p, Vec2 pos, float deg, Vec2 scale);

} // namespace engine::physics_detail
