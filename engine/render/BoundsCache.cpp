#include "engine/render/BoundsCache.h"

#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

#include <bit>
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
    valid_ = false;
}

bool BoundsCache::read(const Renderable& r, const SceneObject& object, Inputs& in,
                       Points& points) const {
    bool posed = true;
    if (kind_ == Kind::Sprite) {
        const auto& s = static_cast<const SpriteRenderer&>(r);
        in.shape = static_cast<std::uint8_t>(s.shape);
        in.flags = static_cast<std::uint8_t>((s.flipX ? kFlipX : 0) | (s.flipY ? kFlipY : 0));
        in.size[0] = s.size.x, in.size[1] = s.size.y;
        if (s.shape == SpriteShape::Polygon) {
            if (s.points.size() > kMaxPoints)
                return false;
            in.pointCount = static_cast<std::uint8_t>(s.points.size());
            for (std::size_t i = 0; i < s.points.size(); ++i)
                points.at[i][0] = s.points[i].x, points.at[i][1] = s.points[i].y,
                points.at[i][2] = 0;
        }
    } else {
        const auto& l = static_cast<const LineRenderer&>(r);
        if (l.points.size() > kMaxPoints)
            return false;
        in.flags = l.useWorldSpace ? kWorldSpace : 0;
        in.size[0] = l.width;
        in.pointCount = static_cast<std::uint8_t>(l.points.size());
        for (std::size_t i = 0; i < l.points.size(); ++i)
            points.at[i][0] = l.points[i].x, points.at[i][1] = l.points[i].y,
            points.at[i][2] = l.points[i].z;
        posed = !l.useWorldSpace; // world points do not follow the object
    }
    if (posed) {
        const Transform& t = object.transform();
        const Vec3 p = t.localPosition();
        in.version = object.transformVersion();
        in.x = p.x, in.y = p.y, in.rotation = t.localRotation();
    }
    return true;
}

bool BoundsCache::same(const Inputs& in, const Points& now, const Points& was) const {
    const Inputs& old = inputs_;
    if (in.version != old.version || !bitsEqual(in.x, old.x) || !bitsEqual(in.y, old.y) ||
        !bitsEqual(in.rotation, old.rotation) || !bitsEqual(in.size[0], old.size[0]) ||
        !bitsEqual(in.size[1], old.size[1]) || in.shape != old.shape || in.flags != old.flags ||
        in.pointCount != old.pointCount)
        return false;
    for (int i = 0; i < in.pointCount; ++i)
        for (int k = 0; k < 3; ++k)
            if (!bitsEqual(now.at[i][k], was.at[i][k]))
                return false;
    return true;
}

bool BoundsCache::bounds(const Renderable& r, const SceneObject& object, Points& recorded,
                         bool useRecord, Vec2& min, Vec2& max) {
    Inputs in;
    Points points;
    if (!useRecord || kind_ == Kind::Other || kind_ == Kind::Screen || !read(r, object, in, points))
        return r.worldBounds(min, max);
    missed_ = !(valid_ && same(in, points, recorded));
    if (!missed_) {
        min = min_, max = max_;
        return has_;
    }
    has_ = r.worldBounds(min, max);
    min_ = min, max_ = max;
    inputs_ = in;
    recorded = points;
    valid_ = true;
    return has_;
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
    // For a box to work out again: the parent pointer after the version, and the head of r
    // (its type and object).
    prefetch(end - kPoseBytes, kPoseBytes + (missed_ ? kParentBytes : 0));
    if (missed_)
        prefetch(&r, 1);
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
