#include "engine/render/BoundsCache.h"

#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace engine {

namespace {

// Asks for the cache lines of up to two lines' worth of bytes from p (a hint: never faults,
// even past an object).
inline void prefetch(const void* p, std::size_t bytes) {
#if defined(__GNUC__) || defined(__clang__)
    const char* c = static_cast<const char*>(p);
    __builtin_prefetch(c);
    __builtin_prefetch(c + bytes - 1);
#else
    (void)p, (void)bytes;
#endif
}

constexpr std::uint8_t kFlipX = 1, kFlipY = 2, kWorldSpace = 4;
// From a transform's local position to its object's version just after it.
constexpr std::size_t kPoseBytes = sizeof(Transform) - sizeof(void*) + sizeof(std::uint32_t);
// And on to the parent pointer (after the version's padding).
constexpr std::size_t kParentBytes = sizeof(std::uint32_t) + sizeof(void*);

// Bit for bit: a NaN that stays is the same, 0 and -0 are not.
inline bool bitsEqual(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

} // namespace

void BoundsCache::reset(const Renderable& r) {
    // Subclasses may draw more than the shape fields say: they are asked every time.
    const std::type_info& type = typeid(r);
    kind_ = r.screenSpace()                  ? Kind::Screen
            : type == typeid(SpriteRenderer) ? Kind::Sprite
            : type == typeid(LineRenderer)   ? Kind::Line
                                             : Kind::Other;
    record_ = Record::None;
}

ViewTest::ViewTest(const CameraView& v) : center_(v.center) {
    float a = v.rotation * kDegToRad;
    cos_ = std::fabs(std::cos(a));
    sin_ = std::fabs(std::sin(a));
    // Into the view's frame, as rotate() turns by -rotation, worked out once per frame.
    float back = -v.rotation * kDegToRad;
    backCos_ = std::cos(back);
    backSin_ = std::sin(back);
    float spare = 2 / v.pixelsPerUnit();
    halfW_ = v.halfWidth + spare;
    halfH_ = v.halfHeight + spare;
}

namespace {

// Whether the square of half side `reach` about the world point of `local` (under the
// parent map), grown by a margin for rounding, is out of view. The margin is a ten-thousandth
// of the numbers that went in, far more than the float sums of either way of working a box
// out can lose; anything not finite is never out by this test.
bool outAtAnyTurn(const ParentMap& m, Vec2 local, float reach, const ViewTest& view, Vec2& min,
                  Vec2& max) {
    const Vec2 o = m.apply(local);
    const float size = m.magnitude + m.stretch * (std::fabs(local.x) + std::fabs(local.y)) +
                       std::fabs(o.x) + std::fabs(o.y) + reach;
    if (!(size < 1e30f))
        return false;
    const float r = reach + 1e-4f * size + 1e-5f;
    if (view.seesSquare(o, r))
        return false;
    min = {o.x - r, o.y - r}, max = {o.x + r, o.y + r};
    return true;
}

// Points beyond what a record holds never match (the counts were compared first).
bool samePoints(const Vec2* now, std::size_t n, const BoundsCache::Points& was) {
    if (n > BoundsCache::kMaxPoints)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!bitsEqual(now[i].x, was.at[i][0]) || !bitsEqual(now[i].y, was.at[i][1]))
            return false;
    return true;
}

bool samePoints(const Vec3* now, std::size_t n, const BoundsCache::Points& was) {
    if (n > BoundsCache::kMaxPoints)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!bitsEqual(now[i].x, was.at[i][0]) || !bitsEqual(now[i].y, was.at[i][1]) ||
            !bitsEqual(now[i].z, was.at[i][2]))
            return false;
    return true;
}

void recordPoints(const Vec2* from, std::size_t n, BoundsCache::Points& to) {
    if (n <= BoundsCache::kMaxPoints)
        for (std::size_t i = 0; i < n; ++i)
            to.at[i][0] = from[i].x, to.at[i][1] = from[i].y;
}

void recordPoints(const Vec3* from, std::size_t n, BoundsCache::Points& to) {
    if (n <= BoundsCache::kMaxPoints)
        for (std::size_t i = 0; i < n; ++i)
            to.at[i][0] = from[i].x, to.at[i][1] = from[i].y, to.at[i][2] = from[i].z;
}

} // namespace

const ParentMap& ParentMaps::find(const SceneObject* parent) {
    if (!parent)
        return maps_[last_ = 0];
    for (int i = 1; i < kSlots; ++i)
        if (objects_[i] == parent)
            return maps_[last_ = i];
    const ParentMap above = of(parent->parent());
    const int slot = next_;
    next_ = next_ + 1 < kSlots ? next_ + 1 : 1;
    maps_[slot] = above.then(parent->transform());
    objects_[slot] = parent;
    return maps_[last_ = slot];
}

bool BoundsCache::sameInputs(const Inputs& in) const {
    const Inputs& was = inputs_;
    return record_ != Record::None && in.version == was.version && bitsEqual(in.x, was.x) &&
           bitsEqual(in.y, was.y) && bitsEqual(in.rotation, was.rotation) &&
           bitsEqual(in.size[0], was.size[0]) && bitsEqual(in.size[1], was.size[1]) &&
           in.shape == was.shape && in.flags == was.flags && in.pointCount == was.pointCount;
}

int BoundsCache::fromRecord(const ViewTest& view) const {
    if (record_ == Record::NoBox)
        return 1;
    if (!view.sees(min_, max_))
        return 0;
    return record_ == Record::Exact ? 1 : -1;
}

template <class Point>
bool BoundsCache::keepAndShow(Record what, Vec2 min, Vec2 max, const Inputs& in,
                              const Point* points, std::size_t n, Points& recorded,
                              const ViewTest& view) {
    // Too many points to compare next time: never taken as it stands.
    record_ = n <= kMaxPoints ? what : Record::None;
    min_ = min, max_ = max;
    inputs_ = in;
    recordPoints(points, n, recorded);
    return what == Record::NoBox || (what == Record::Exact && view.sees(min, max));
}

bool BoundsCache::spriteShows(const Renderable& r, const SceneObject& object, Points& recorded,
                              const ViewTest& view, ParentMaps& parents) {
    const auto& s = static_cast<const SpriteRenderer&>(r);
    const Transform& t = object.transform();
    const Vec3 p = t.localPosition();
    const bool polygon = s.shape == SpriteShape::Polygon;
    const std::size_t n = polygon ? s.points.size() : 0;
    Inputs in;
    in.version = object.transformVersion();
    in.x = p.x, in.y = p.y, in.rotation = t.localRotation();
    in.size[0] = s.size.x, in.size[1] = s.size.y;
    in.shape = static_cast<std::uint8_t>(s.shape);
    in.flags = static_cast<std::uint8_t>((s.flipX ? kFlipX : 0) | (s.flipY ? kFlipY : 0));
    in.pointCount = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
    missed_ = !(sameInputs(in) && samePoints(s.points.data(), n, recorded));
    if (!missed_) {
        if (int shows = fromRecord(view); shows >= 0)
            return shows != 0;
    } else if (!polygon || n > 0) {
        // The box about the origin: the local box of the outline, scaled (flips do not
        // change its size), reaches no farther than its larger x plus its larger y along
        // either world axis, whichever way it is turned.
        const ParentMap& m = parents.of(object.parent());
        const Vec3 ls = t.localScale();
        const float sx = std::fabs(m.scale.x * ls.x), sy = std::fabs(m.scale.y * ls.y);
        float ax = 0, ay = 0;
        if (polygon) {
            for (Vec2 q : s.points)
                ax = std::max(ax, std::fabs(q.x)), ay = std::max(ay, std::fabs(q.y));
        } else {
            ax = std::fabs(s.size.x) * 0.5f;
            ay = std::fabs(s.shape == SpriteShape::Circle ? s.size.x : s.size.y) * 0.5f;
        }
        Vec2 min, max;
        if (outAtAnyTurn(m, p.xy(), ax * sx + ay * sy, view, min, max))
            return keepAndShow(Record::Bound, min, max, in, s.points.data(), n, recorded, view);
    }
    Vec2 min, max;
    const bool has = s.SpriteRenderer::worldBounds(min, max);
    return keepAndShow(has ? Record::Exact : Record::NoBox, min, max, in, s.points.data(), n,
                       recorded, view);
}

bool BoundsCache::lineShows(const Renderable& r, const SceneObject& object, Points& recorded,
                            const ViewTest& view, ParentMaps& parents) {
    const auto& l = static_cast<const LineRenderer&>(r);
    const std::size_t n = l.points.size();
    // World points do not follow the object: its pose is left out.
    const bool posed = !l.useWorldSpace;
    const Transform& t = object.transform();
    Inputs in;
    in.flags = posed ? 0 : kWorldSpace;
    in.size[0] = l.width;
    in.pointCount = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
    if (posed) {
        const Vec3 p = t.localPosition();
        in.version = object.transformVersion();
        in.x = p.x, in.y = p.y, in.rotation = t.localRotation();
    }
    missed_ = !(sameInputs(in) && samePoints(l.points.data(), n, recorded));
    if (!missed_) {
        if (int shows = fromRecord(view); shows >= 0)
            return shows != 0;
    } else if (posed && n > 0) {
        // Local points turn with their object about its origin and stretch by no more than
        // the scales along the way; the width's half and its round joints come on top.
        const ParentMap& m = parents.of(object.parent());
        const Vec3 ls = t.localScale();
        float far = 0;
        for (const Vec3& q : l.points)
            far = std::max(far, std::fabs(q.x) + std::fabs(q.y));
        const float stretch = m.stretch * std::max(std::fabs(ls.x), std::fabs(ls.y));
        Vec2 min, max;
        if (outAtAnyTurn(m, {in.x, in.y}, far * stretch + std::fabs(l.width) * 0.5f, view, min,
                         max))
            return keepAndShow(Record::Bound, min, max, in, l.points.data(), n, recorded, view);
    }
    Vec2 min, max;
    const bool has = l.LineRenderer::worldBounds(min, max);
    return keepAndShow(has ? Record::Exact : Record::NoBox, min, max, in, l.points.data(), n,
                       recorded, view);
}

bool BoundsCache::mayShow(const Renderable& r, const SceneObject& object, Points& points,
                          const ViewTest& view, ParentMaps& parents) {
    switch (kind_) {
    case Kind::Screen:
        return true;
    case Kind::Sprite:
        return spriteShows(r, object, points, view, parents);
    case Kind::Line:
        return lineShows(r, object, points, view, parents);
    case Kind::Other:
        break;
    }
    Vec2 min, max;
    return !r.worldBounds(min, max) || view.sees(min, max);
}

void BoundsCache::prefetchFields(const Renderable& r, const SceneObject& object) const {
    if (kind_ == Kind::Sprite) {
        // Shape, flips and size; a polygon's points too, by the shape it had.
        const auto& s = static_cast<const SpriteRenderer&>(r);
        const char* from = reinterpret_cast<const char*>(&s.shape);
        const char* to = inputs_.shape == static_cast<std::uint8_t>(SpriteShape::Polygon)
                             ? reinterpret_cast<const char*>(&s.points + 1)
                             : reinterpret_cast<const char*>(&s.size + 1);
        prefetch(from, static_cast<std::size_t>(to - from));
    } else if (kind_ == Kind::Line) {
        const auto& l = static_cast<const LineRenderer&>(r);
        const char* from = reinterpret_cast<const char*>(&l.points);
        prefetch(from, static_cast<std::size_t>(
                           reinterpret_cast<const char*>(&l.useWorldSpace + 1) - from));
    } else {
        return;
    }
    // Its local position and rotation and its version: the end of its transform and what
    // follows it.
    const Transform& t = object.transform();
    const char* end = reinterpret_cast<const char*>(&t + 1) + sizeof(std::uint32_t);
    // For the box about its origin: the parent pointer after the version.
    prefetch(end - kPoseBytes, kPoseBytes + (missed_ ? kParentBytes : 0));
}

void BoundsCache::prefetchPoints(const Renderable& r, const SceneObject& object) const {
    if (missed_ && kind_ != Kind::Other)
        if (const SceneObject* parent = object.parent())
            prefetch(&parent->transform(), sizeof(Transform) + sizeof(std::uint32_t));
    if (kind_ == Kind::Sprite) {
        const auto& s = static_cast<const SpriteRenderer&>(r);
        if (s.shape == SpriteShape::Polygon && !s.points.empty())
            prefetch(s.points.data(), s.points.size() * sizeof(Vec2));
    } else if (kind_ == Kind::Line) {
        const auto& l = static_cast<const LineRenderer&>(r);
        if (!l.points.empty())
            prefetch(l.points.data(), l.points.size() * sizeof(Vec3));
    }
}

} // namespace engine
