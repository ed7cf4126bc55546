#include "engine/physics/ShapeBuilder.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsLimits.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Removes points closer than Box2D's weld distance, as its polygon code does, and returns
// the convex hull in counter-clockwise order (gift wrapping, as Box2D's own hull).
int convexHull(const Vec2* in, int n, Vec2* out, int capacity, ShapeScratch& scratch) {
    const float weld = 0.5f * b2_linearSlop;
    std::vector<Vec2>& ps = scratch.unique;
    ps.clear();
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(in[i].x) || !std::isfinite(in[i].y))
            return 0;
        bool unique = true;
        for (const Vec2& q : ps)
            if (sqrDistance(in[i], q) < weld * weld) {
                unique = false;
                break;
            }
        if (unique)
            ps.push_back(in[i]);
    }
    const int m = static_cast<int>(ps.size());
    if (m < 3)
        return 0;
    int i0 = 0;
    for (int i = 1; i < m; ++i)
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y))
            i0 = i;
    std::vector<int>& hull = scratch.order;
    hull.clear();
    int ih = i0;
    for (int guard = 0; guard <= m; ++guard) {
        hull.push_back(ih);
        int ie = 0;
        for (int j = 1; j < m; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            Vec2 r = ps[ie] - ps[hull.back()];
            Vec2 v = ps[j] - ps[hull.back()];
            float c = cross(r, v);
            if (c < 0 || (c == 0 && v.sqrMagnitude() > r.sqrMagnitude()))
                ie = j;
        }
        ih = ie;
        if (ie == i0)
            break;
    }
    const int h = static_cast<int>(hull.size());
    if (h < 3 || h > capacity)
        return h < 3 ? 0 : -h;
    // Gift wrapping from the rightmost point leaves the hull counter-clockwise.
    for (int i = 0; i < h; ++i)
        out[i] = ps[static_cast<std::size_t>(hull[static_cast<std::size_t>(i)])];
    return h;
}

float polygonArea(const Vec2* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i)
        a += cross(p[i], p[(i + 1) % n]);
    return 0.5f * a;
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Compares the primitives a collider describes with the ones recorded, and records the new
// ones from the first difference on.
class SourceCheck : public ColliderShapeSink {
public:
    explicit SourceCheck(std::vector<float>& source) : source_(source) {}

    void circle(Vec2 center, float radius) override {
        const float v[] = {0, center.x, center.y, radius};
        take(v, 4);
    }
    void polygon(const Vec2* points, int count) override { list(1, points, count); }
    void chain(const Vec2* points, int count) override { list(2, points, count); }

    // True when every primitive matched and nothing was left over.
    bool same() {
        if (at_ != source_.size()) {
            source_.resize(at_);
            differs_ = true;
        }
        return !differs_;
    }

private:
    void list(float kind, const Vec2* points, int count) {
        const float head[] = {kind, static_cast<float>(count)};
        take(head, 2);
        take(reinterpret_cast<const float*>(points), 2 * static_cast<std::size_t>(count));
    }
    // Equal up to the rounding of a world scale computed through a turned parent (a NaN
    // equals a NaN), so that switching a collider on again reuses its shapes.
    static bool near(float a, float b) {
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a));
    }
    void take(const float* v, std::size_t n) {
        if (!differs_ && at_ + n <= source_.size() &&
            std::equal(v, v + n, source_.begin() + static_cast<std::ptrdiff_t>(at_), near)) {
            at_ += n;
            return;
        }
        if (!differs_) {
            source_.resize(at_);
            differs_ = true;
        }
        source_.insert(source_.end(), v, v + n);
        at_ += n;
    }

    std::vector<float>& source_;
    std::size_t at_ = 0;
    bool differs_ = false;
};

// Turns a collider's primitives into shapes at a pose relative to its body. Degenerate
// pieces (collinear, tiny, NaN) are left out rather than handed to Box2D.
class ShapeMaker : public ColliderShapeSink {
public:
    ShapeMaker(std::vector<CachedShape>& out, Vec2 position, float degrees, ShapeScratch& scratch)
        : out_(out), position_(position), degrees_(degrees), scratch_(scratch) {}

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

    std::vector<CachedShape>& out_;
    Vec2 position_;
    float degrees_;
    ShapeScratch& scratch_;
};

Vec2 ShapeMaker::place(Vec2 p) const {
    constexpr float far = limits::kMaxCoordinate;
    Vec2 q = rotate({std::clamp(p.x, -far, far), std::clamp(p.y, -far, far)}, degrees_);
    return q + position_;
}

void ShapeMaker::circle(Vec2 center, float radius) {
    radius = std::min(std::fabs(radius), limits::kMaxExtent);
    if (!(radius >= kMinSize) || !finite(center))
        return;
    b2CircleShape s;
    s.m_p = toB2(place(center));
    s.m_radius = radius;
    out_.emplace_back(s);
}

void ShapeMaker::polygon(const Vec2* points, int count) {
    if (count < 3 || count > 4096)
        return;
    std::vector<Vec2>& placed = scratch_.placed;
    std::vector<Vec2>& hull = scratch_.hull;
    placed.resize(static_cast<std::size_t>(count));
    hull.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        placed[static_cast<std::size_t>(i)] = place(points[i]);
    int h = convexHull(placed.data(), count, hull.data(), count, scratch_);
    if (h <= 0)
        return;
    if (std::fabs(polygonArea(hull.data(), h)) < kMinArea)
        return;
    // More corners than Box2D takes: a fan of convex pieces around the first corner.
    constexpr int kMax = b2_maxPolygonVertices;
    for (int start = 1; start + 1 < h; start += kMax - 2) {
        Vec2 piece[kMax];
        int n = 0;
        piece[n++] = hull[0];
        for (int i = start; i < h && n < kMax; ++i)
            piece[n++] = hull[static_cast<std::size_t>(i)];
        addPiece(piece, n);
    }
}

void ShapeMaker::chain(const Vec2* points, int count) {
    Vec2 prev{};
    bool havePrev = false;
    for (int i = 0; i < count; ++i) {
        Vec2 p = place(points[i]);
        if (!finite(p))
            continue;
        if (havePrev && sqrDistance(p, prev) > kMinSegment * kMinSegment) {
            b2EdgeShape s;
            s.SetTwoSided(toB2(prev), toB2(p));
            out_.emplace_back(s);
            prev = p;
        } else if (!havePrev) {
            prev = p;
            havePrev = true;
        }
    }
}

void ShapeMaker::addPiece(const Vec2* piece, int n) {
    // Box2D's own hull drops near-collinear corners and asserts on a degenerate
    // result; check the piece the way it will see it.
    Vec2 hull[b2_maxPolygonVertices];
    int h = convexHull(piece, n, hull, b2_maxPolygonVertices, scratch_);
    if (h < 3 || std::fabs(polygonArea(hull, h)) < kMinArea)
        return;
    b2Vec2 vs[b2_maxPolygonVertices];
    for (int i = 0; i < h; ++i)
        vs[i] = toB2(hull[i]);
    b2PolygonShape s;
    s.Set(vs, h);
    out_.emplace_back(s);
}

} // namespace

bool updateShapes(ShapeCache& cache, const Collider& c, Vec2 position, float degrees, Vec2 scale,
                  ShapeScratch& scratch) {
    SourceCheck check(cache.source);
    c.describeShape(check, scale);
    if (check.same() && cache.valid &&
        samePose({position, degrees, {}}, cache.position, cache.degrees, {}))
        return false;
    cache.shapes.clear();
    ShapeMaker maker(cache.shapes, position, degrees, scratch);
    c.describeShape(maker, scale);
    cache.position = position;
    cache.degrees = degrees;
    cache.valid = true;
    return true;
}

void createFixtures(b2Body& body, Collider& c, const ShapeCache& cache, const b2Filter& filter,
                    std::vector<void*>& out) {
    b2FixtureDef def;
    def.filter = filter;
    def.density = 0; // mass comes from the body (see applyMass)
    def.friction = limits::nonNegative(c.friction(), limits::kMaxFriction, 0.4f);
    def.restitution = limits::nonNegative(c.bounciness(), limits::kMaxBounciness);
    def.isSensor = c.isTrigger();
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    for (const CachedShape& shape : cache.shapes) {
        def.shape = std::visit([](const auto& s) -> const b2Shape* { return &s; }, shape);
        out.push_back(body.CreateFixture(&def));
    }
}

RelativePose poseIn(const SceneObject& colliderObj, const SceneObject* bodyObj) {
    const Transform& t = colliderObj.transform();
    const Vec2 s = limits::scale(t.lossyScale().xy());
    if (!bodyObj)
        return {{}, 0, s};
    const Transform& bt = bodyObj->transform();
    float br = bt.rotation();
    Vec2 d = t.position().xy() - bt.position().xy();
    return {limits::position(rotate(d, -br)), limits::angle(t.rotation() - br), s};
}

bool samePose(const RelativePose& p, Vec2 pos, float deg, Vec2 scale) {
    return sqrDistance(p.position, pos) < 1e-8f && std::fabs(p.degrees - deg) < 1e-3f &&
           sqrDistance(p.scale, scale) < 1e-10f;
}

} // namespace engine::physics_detail
