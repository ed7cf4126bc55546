// Where a drawn object is in the world, found for every renderer of the scene every frame
// (culling, outlines): the same numbers as Transform's position(), rotation(), lossyScale()
// and transformPoint(), in one walk up the parents, with no sine and cosine for a parent that
// is not turned, nor again for the angle asked just before (the parts of one body follow one
// another and share their parents' turns).
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Transform;

struct WorldPose {
    Vec2 position;
    float rotation = 0; // degrees
    Vec2 scale{1, 1};

    static WorldPose of(const Transform& t);
};

// cos and sin of an angle in degrees, as rotate() works them out.
void turnOf(float degrees, float& c, float& s);
// rotate(v, degrees), bit for bit.
Vec2 turned(Vec2 v, float degrees);
// transformPoint(local) in x and y.
Vec2 worldPoint(const Transform& t, Vec3 local);

} // namespace engine
