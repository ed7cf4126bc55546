// The world box of one renderer as culling last worked it out, kept with everything it was
// worked out from: its object's transform version and own local pose, and the renderer's
// shape fields. The render system keeps one beside every renderer in its list; a renderer
// whose inputs are as they were is then culled from this record, its object's pose and its
// own shape fields, without the walk up its parents nor a sine and cosine. Only sprites and
// lines are recorded (their shape fields are known here); other renderers are asked every
// time, screen overlays never.
//
// A renderer whose inputs changed (a body the physics moved since) is first tried against a
// box that holds it however its object is turned: its parent's map into the world, shared by
// the parts of one body, places its origin, and its shape fields and scales give the reach.
// Most such renderers are far out of view and end there, with no sine, cosine or record
// written; the others have their box worked out and recorded.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldPose.h"

#include <cstdint>

namespace engine {

class Renderable;
class SceneObject;

// Whether a world box can show in the view: the view's rectangle, turned with the camera,
// against the box, with a couple of pixels to spare.
class ViewTest {
public:
    explicit ViewTest(const CameraView& v);
    bool sees(Vec2 min, Vec2 max) const {
        Vec2 half = (max - min) * 0.5f;
        Vec2 d = (min + max) * 0.5f - center_;
        Vec2 local{d.x * backCos_ - d.y * backSin_, d.x * backSin_ + d.y * backCos_};
        float ex = cos_ * half.x + sin_ * half.y, ey = sin_ * half.x + cos_ * half.y;
        // Written so that a box with a NaN in it is out of view.
        return std::fabs(local.x) <= halfW_ + ex && std::fabs(local.y) <= halfH_ + ey;
    }

    // The same for the square of half side r about c, taken the same way.
    bool seesSquare(Vec2 c, float r) const {
        Vec2 d = c - center_;
        Vec2 local{d.x * backCos_ - d.y * backSin_, d.x * backSin_ + d.y * backCos_};
        float e = (cos_ + sin_) * r;
        return std::fabs(local.x) <= halfW_ + e && std::fabs(local.y) <= halfH_ + e;
    }

private:
    Vec2 center_;
    float cos_, sin_, backCos_, backSin_, halfW_, halfH_;
};

// The maps of the last few parents looked at in one drawing, each built from its own
// parent's when that one is known: the parts of a body follow one another in the list and
// share their parents (nothing moves while culling runs), so the one asked last is tried
// before the others.
class ParentMaps {
public:
    const ParentMap& of(const SceneObject* parent) {
        return parent == objects_[last_] ? maps_[last_] : find(parent);
    }

private:
    const ParentMap& find(const SceneObject* parent);

    static constexpr int kSlots = 8;
    // Slot 0 is the world's (no parent); the others are taken in turn.
    const SceneObject* objects_[kSlots] = {};
    ParentMap maps_[kSlots];
    int last_ = 0, next_ = 1;
};

class BoundsCache {
public:
    // Reads what kind of renderer r is; the record starts empty.
    void reset(const Renderable& r);

    // Drawn in screen pixels, never culled.
    bool screen() const { return kind_ == Kind::Screen; }

    // Whether r may show in the view: its box, from the record when nothing it depends on
    // changed since, else worked out again and recorded, unless a box about its object that
    // holds it at any turn is already out of view. Items without a box always show. The
    // points of lines and polygons are recorded apart (`Points`, one beside each record),
    // so that sprites, most of what is out of view, read the short record alone.
    struct Points;
    bool mayShow(const Renderable& r, const SceneObject& object, Points& points,
                 const ViewTest& view, ParentMaps& parents);

    // Asks for the cache lines the next mayShow() reads of r and of its object, and then,
    // once those have come, for r's points. A record that did not hold the last time (its
    // object moves every step) will most likely not hold again: for it the lines that the
    // box about its origin takes are asked for too, the parent pointer and the parent's pose.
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
    // What the record holds: nothing yet (or nothing that can be compared), that the item
    // has no box (it always shows), its box, or a box about its origin that holds it.
    enum class Record : std::uint8_t { None, NoBox, Exact, Bound };
    bool spriteShows(const Renderable& r, const SceneObject& object, Points& points,
                     const ViewTest& view, ParentMaps& parents);
    bool lineShows(const Renderable& r, const SceneObject& object, Points& points,
                   const ViewTest& view, ParentMaps& parents);
    bool sameInputs(const Inputs& in) const;
    // From a record that holds: 1 shows, 0 does not, -1 the box must be worked out (a box
    // about the origin that reaches the view).
    int fromRecord(const ViewTest& view) const;
    // Keeps what was worked out, with the item's points recorded beside it; then whether the
    // item shows by what was kept (a box about the origin is kept only out of view; no box
    // always shows).
    template <class Point>
    bool keepAndShow(Record what, Vec2 min, Vec2 max, const Inputs& in, const Point* points,
                     std::size_t n, Points& recorded, const ViewTest& view);

    Vec2 min_{}, max_{};
    Inputs inputs_;
    Kind kind_ = Kind::Other;
    Record record_ = Record::None;
    bool missed_ = false; // the last mayShow() found its record out of date
};

} // namespace engine
