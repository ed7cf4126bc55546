// Turns a collider's primitives into Box2D shapes on one body, keeps them with the collider,
// and makes the fixtures from them; the pose of a collider relative to its body. Included
// only by this folder's sources.
#pragma once

#include "engine/physics/WorldImpl.h"

#include <variant>
#include <vector>

namespace engine::physics_detail {

// One finished shape, in its body's frame.
using CachedShape = std::variant<b2CircleShape, b2PolygonShape, b2EdgeShape>;

// A collider's shapes, built once and kept: switching the collider off and on (a kick's
// hitbox, a weapon taken into a hand) makes fixtures from them again without rebuilding
// hulls or pieces. They are rebuilt when the primitives the collider describes (its
// geometry at its world scale) or its pose on the body differ from the ones they were
// built from.
struct ShapeCache {
    std::vector<float> source; // the primitives described, as numbers, for the comparison
    std::vector<CachedShape> shapes;
    Vec2 position{};
    float degrees = 0;
    bool valid = false;
};

// Reusable buffers of the hull and the polygon splitting, kept by the world so that a
// rebuild allocates nothing once they are big enough.
struct ShapeScratch {
    std::vector<Vec2> placed, hull, unique;
    std::vector<int> order;
};

// Brings `cache` up to date for the collider at `pose` (in its body's frame, or the world's
// for scenery) and its world scale; returns true when it had to rebuild.
bool updateShapes(ShapeCache& cache, const Collider& c, Vec2 position, float degrees, Vec2 scale,
                  ShapeScratch& scratch);

// Makes one fixture per cached shape on `body`, with the collider's material and flags and
// the world's filter data for it.
void createFixtures(b2Body& body, Collider& c, const ShapeCache& cache, const b2Filter& filter,
                    std::vector<void*>& out);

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
