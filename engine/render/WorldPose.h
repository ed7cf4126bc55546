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

// The map from an object's space into the world (what the walk up the parents does to a
// point of its children), as one 2 x 2 matrix and an offset, built from its parent's map.
// Its sums are not rounded as the walk's are: `magnitude` bounds the size of the numbers
// that went into them, for a margin of rounding.
struct ParentMap {
    float xx = 1, xy = 0, yx = 0, yy = 1; // world = [xx xy; yx yy] * p + offset
    Vec2 offset;
    Vec2 scale{1, 1};  // product of the scales along the chain, as lossyScale()
    float stretch = 1; // no vector comes out longer than this many times itself
    float magnitude = 0;

    // This map followed by t's own pose: the map of t's object.
    ParentMap then(const Transform& t) const;
    Vec2 apply(Vec2 p) const {
        return {xx * p.x + xy * p.y + offset.x, yx * p.x + yy * p.y + offset.y};
    }
};

} // namespace engine
