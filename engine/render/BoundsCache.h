// The world box of one renderer as culling last worked it out, kept with everything it was
// worked out from: its object's transform version and own local pose, and the renderer's
// shape fields. The render system keeps one beside every renderer in its list; a renderer
// whose inputs are as they were is then culled from this record, its object's pose and its
// own shape fields, without the walk up its parents nor a sine and cosine. Only sprites and
// lines are recorded (their shape fields are known here); other renderers are asked every
// time, screen overlays never.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class Renderable;
class SceneObject;

class BoundsCache {
public:
    // Reads what kind of renderer r is; the record starts empty.
    void reset(const Renderable& r);

    // Drawn in screen pixels, never culled.
    bool screen() const { return kind_ == Kind::Screen; }

    // r's worldBounds(), from the record when nothing it depends on changed since, else
    // worked out again and recorded. Without `useRecord` it is worked out and the record left
    // alone: for a drawing of other poses than the objects' own (a replay's), which are
    // written without a version and put back before anything else runs.
    // The points of lines and polygons are recorded apart (`Points`, one beside each record),
    // so that sprites, most of what is out of view, read the short record alone.
    struct Points;
    bool bounds(const Renderable& r, const SceneObject& object, Points& points, bool useRecord,
                Vec2& min, Vec2& max);

    // Asks for the cache lines the next bounds() reads of r and of its object, and then, once
    // those have come, for r's points. A record that did not hold the last time (its object
    // moves every step) will most likely be worked out again: for it the lines that takes
    // are asked for too, the head of r and its parent's pose.
    void prefetchFields(const Renderable& r, const SceneObject& object) const;
    void prefetchPoints(const Renderable& r, const SceneObject& object) const;

    // Polylines and polygons of up to this many points are recorded.
    static constexpr int kMaxPoints = 4;
    struct Points {
        float at[kMaxPoints][3] = {};
    };

private:
    enum class Kind : std::uint8_t { Other, Screen, Sprite, Line };
    // What the box was worked out from, compared bit for bit (a NaN that stays is a match).
    // Scale is not in it: writing a scale moves the version, while the physics' write-back
    // moves the position and rotation alone.
    struct Inputs {
        std::uint32_t version = 0; // the object's transformVersion()
        float x = 0, y = 0, rotation = 0;
        float size[2] = {}; // a sprite's size; a line's width in size[0]
        std::uint8_t shape = 0;
        std::uint8_t flags = 0; // flipX, flipY, useWorldSpace
        std::uint8_t pointCount = 0;
        std::uint8_t pad = 0;
    };
    bool read(const Renderable& r, const SceneObject& object, Inputs& in, Points& points) const;
    bool same(const Inputs& in, const Points& now, const Points& was) const;

    Vec2 min_{}, max_{};
    Inputs inputs_;
    Kind kind_ = Kind::Other;
    bool valid_ = false;
    bool has_ = false;
    bool missed_ = false; // the last bounds() had to work the box out
};

} // namespace engine
