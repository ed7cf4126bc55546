/*
 * Builds the vertices and indices of a frame's shapes and sends them to the backend in batches.
 * World-space calls turn their corners into pixels through the view given to begin(). Shapes
 * without a texture go under texture 0, so a run of them shares a batch until a textured quad
 * comes between. begin() has to come before any drawing and flush() after the last shape, or the
 * final batch is not sent. The vertex and scratch lists are members, so their memory is reused
 * from shape to shape.
 */
#include "engine/render/DrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128. Values
// outside 0..1 are clamped first, so the cast cannot wrap round.
std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}
// Keeps one backend call below this many vertices, so a huge batch never piles up.
constexpr std::size_t kMaxBatchVertices = 16384;
} // namespace

void DrawContext::begin(RenderBackend& backend, const CameraView& view) {
    backend_ = &backend;
    view_ = view;
    texture_ = 0;
    vertices_.clear();
    indices_.clear();
    // The 256 spare vertices leave room for the shape that crosses the limit, as useTexture()
    // checks before a shape and not during it. Three indices per vertex are enough: a fan of n
    // corners needs 3(n - 2), a ring of 2n vertices needs 6n.
    if (vertices_.capacity() < kMaxBatchVertices + 256) {
        vertices_.reserve(kMaxBatchVertices + 256);
        indices_.reserve((kMaxBatchVertices + 256) * 3);
    }
}

void DrawContext::flush() {
    // The texture stays selected after a flush, so more shapes of the same texture can follow
    // directly.
    if (backend_ && !indices_.empty())
        backend_->drawTriangles(texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                                indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void DrawContext::useTexture(TextureId t) {
    // Call this before taking the base index of a shape: a flush empties the vertex list, and a
    // base read earlier would point past the new batch. A shape is never split, since the size is
    // looked at here alone.
    if (t != texture_ || vertices_.size() > kMaxBatchVertices) {
        flush();
        texture_ = t;
    }
}

Vertex DrawContext::coloured(Color c) {
    Vertex v;
    v.r = channel(c.r);
    v.g = channel(c.g);
    v.b = channel(c.b);
    v.a = channel(c.a);
    return v;
}

Vertex DrawContext::at(Vertex v, Vec2 screen, Vec2 uv) const {
    v.x = screen.x;
    // Screen points have y up while vertices have y down: on a 720 pixel screen, y = 0 becomes
    // 720.
    v.y = static_cast<float>(view_.pixelHeight) - screen.y;
    v.u = uv.x;
    v.v = uv.y;
    return v;
}

namespace {
constexpr int kMinCircleSegments = 12, kMaxCircleSegments = 96;
}

int DrawContext::circleSegments(float pixelRadius) {
    // About one segment for 6 pixels of circumference: a radius of 50 gives 52.4, rounded up to
    // 53. Small circles stay at 12 segments, and from a radius of about 91 the count stays at 96.
    int n = static_cast<int>(std::ceil(2 * kPi * std::max(pixelRadius, 0.0f) / 6.0f));
    return std::clamp(n, kMinCircleSegments, kMaxCircleSegments);
}

const Vec2* DrawContext::unitCircle(int n) {
    // Every table one after the other: n = 12 first, then 13, ... 96.
    constexpr int kTotal = (kMinCircleSegments + kMaxCircleSegments) *
                           (kMaxCircleSegments - kMinCircleSegments + 1) / 2;
    // Filled on the first call and kept until the program ends, so the pointers handed out stay
    // valid.
    static const std::array<Vec2, kTotal> tables = [] {
        std::array<Vec2, kTotal> t{};
        std::size_t k = 0;
        for (int m = kMinCircleSegments; m <= kMaxCircleSegments; ++m)
            for (int i = 0; i < m; ++i) {
                float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(m);
                t[k++] = {std::cos(a), std::sin(a)};
            }
        return t;
    }();
    n = std::clamp(n, kMinCircleSegments, kMaxCircleSegments);
    // The sum of the table sizes before n, from 12 to n - 1. For n = 14 it is 25 * 2 / 2 = 25,
    // which is 12 + 13.
    int offset = (kMinCircleSegments + n - 1) * (n - kMinCircleSegments) / 2;
    return tables.data() + offset;
}

void DrawContext::emitFan(const Vec2* screen, int count, Color color) {
    if (count < 3)
        return;
    useTexture(0);
    int base = static_cast<int>(vertices_.size());
    const Vertex c = coloured(color); // once per shape, not per corner
    for (int i = 0; i < count; ++i)
        vertices_.push_back(at(c, screen[i]));
    // The triangles all start at corner 0: four corners give (0, 1, 2) and (0, 2, 3). This covers
    // the shape properly only when it is convex.
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void DrawContext::fillConvex(const Vec2* points, int count, Color color) {
    if (count < 3 || color.a <= 0)
        return;
    scratch_.clear();
    for (int i = 0; i < count; ++i)
        scratch_.push_back(view_.worldToScreen(points[i]));
    emitFan(scratch_.data(), count, color);
}

void DrawContext::fillPolygon(const Vec2* points, int count, Color color) {
    if (count < 3 || color.a <= 0)
        return;
    scratch_.clear();
    for (int i = 0; i < count; ++i)
        scratch_.push_back(view_.worldToScreen(points[i]));
    // Winding: ear tests below assume counter-clockwise.
    float area = 0;
    // Sums up to twice the signed area in square pixels, positive when the corners run
    // counter-clockwise.
    for (int i = 0; i < count; ++i)
        area += cross(scratch_[i], scratch_[(i + 1) % count]);
    if (std::fabs(area) < 1e-6f)
        return;
    earScratch_.clear();
    // A clockwise outline is walked backwards, so four corners are listed as 3, 2, 1, 0. The list
    // holds indices into scratch_, whose order stays as it was and matches the vertices pushed
    // below.
    for (int i = 0; i < count; ++i)
        earScratch_.push_back(area > 0 ? i : count - 1 - i);

    useTexture(0);
    int base = static_cast<int>(vertices_.size());
    const Vertex c = coloured(color);
    for (int i = 0; i < count; ++i)
        vertices_.push_back(at(c, scratch_[i]));

    // Points on an edge count as inside, so a corner that touches a candidate ear blocks it.
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
    };
    int guard = count * count;
    // A pass clips one corner or leaves the loop, so a polygon of n corners takes at most n - 3
    // passes.
    while (earScratch_.size() > 3 && guard-- > 0) {
        int n = static_cast<int>(earScratch_.size());
        bool clipped = false;
        for (int i = 0; i < n; ++i) {
            int ia = earScratch_[(i + n - 1) % n], ib = earScratch_[i],
                ic = earScratch_[(i + 1) % n];
            Vec2 a = scratch_[ia], b = scratch_[ib], c = scratch_[ic];
            // Zero is passed over too: a corner on a straight run would give a triangle without
            // area.
            if (cross(b - a, c - b) <= 0)
                continue; // reflex corner
            bool empty = true;
            for (int j = 0; j < n && empty; ++j) {
                int k = earScratch_[j];
                if (k != ia && k != ib && k != ic && inside(scratch_[k], a, b, c))
                    empty = false;
            }
            if (!empty)
                continue;
            indices_.push_back(base + ia);
            indices_.push_back(base + ib);
            indices_.push_back(base + ic);
            earScratch_.erase(earScratch_.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped)
            break; // degenerate or self-crossing outline: draw what was clipped so far
    }
    // After a break more than three corners remain, and this last triangle is left out.
    if (earScratch_.size() == 3) {
        indices_.push_back(base + earScratch_[0]);
        indices_.push_back(base + earScratch_[1]);
        indices_.push_back(base + earScratch_[2]);
    }
}

void DrawContext::fillCircle(Vec2 center, float radius, Color color) {
    if (radius <= 0 || color.a <= 0)
        return;
    float px = radius * view_.pixelsPerUnit();
    fillCircleScreen(view_.worldToScreen(center), px, color);
}

void DrawContext::fillCircleScreen(Vec2 center, float radius, Color color) {
    if (radius <= 0 || color.a <= 0)
        return;
    int n = circleSegments(radius);
    const Vec2* unit = unitCircle(n);
    scratch_.clear();
    for (int i = 0; i < n; ++i)
        scratch_.push_back({center.x + unit[i].x * radius, center.y + unit[i].y * radius});
    emitFan(scratch_.data(), n, color);
}

void DrawContext::ringScreen(Vec2 center, float radius, float thickness, Color color) {
    if (radius <= 0 || thickness <= 0 || color.a <= 0)
        return;
    useTexture(0);
    int n = circleSegments(radius);
    // A thickness of the radius or more puts the inner edge at the centre, which fills the whole
    // disc.
    float inner = std::max(radius - thickness, 0.0f);
    int base = static_cast<int>(vertices_.size());
    const Vertex c = coloured(color);
    const Vec2* unit = unitCircle(n);
    for (int i = 0; i < n; ++i) {
        Vec2 d = unit[i];
        vertices_.push_back(at(c, center + d * radius));
        vertices_.push_back(at(c, center + d * inner));
    }
    for (int i = 0; i < n; ++i) {
        // Outer vertices sit at even offsets from base and inner ones right after them. The modulo
        // joins the last segment to the first, and each segment becomes two triangles.
        int o0 = base + 2 * i, i0 = o0 + 1;
        int o1 = base + 2 * ((i + 1) % n), i1 = o1 + 1;
        indices_.insert(indices_.end(), {o0, o1, i0, i0, o1, i1});
    }
}

void DrawContext::line(Vec2 a, Vec2 b, float width, Color color) {
    if (width <= 0 || color.a <= 0)
        return;
    Vec2 sa = view_.worldToScreen(a), sb = view_.worldToScreen(b);
    Vec2 d = (sb - sa).normalized();
    // Ends that fall on the same pixel position give no direction to widen, so nothing is drawn.
    if (d.sqrMagnitude() == 0)
        return;
    // At least one pixel wide, so thin lines do not vanish on small screens.
    float half = std::max(width * view_.pixelsPerUnit(), 1.0f) * 0.5f;
    // The line's normal, half the width long. For d = (1, 0) and half = 2 it is (0, 2), and the
    // quad runs counter-clockwise from below sa.
    Vec2 n{-d.y * half, d.x * half};
    Vec2 quad[4] = {sa - n, sb - n, sb + n, sa + n};
    emitFan(quad, 4, color);
}

void DrawContext::texturedQuad(TextureId texture, const Vec2 corners[4], const Vec2 uv[4],
                               Color color) {
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i)
        screen[i] = view_.worldToScreen(corners[i]);
    texturedQuadScreen(texture, screen, uv, color);
}

void DrawContext::texturedQuadScreen(TextureId texture, const Vec2 corners[4], const Vec2 uv[4],
                                     Color color) {
    // Texture 0 stands for plain colour in this class, so a quad without a texture is skipped.
    if (texture == 0 || color.a <= 0)
        return;
    useTexture(texture);
    int base = static_cast<int>(vertices_.size());
    const Vertex c = coloured(color);
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(at(c, corners[i], uv[i]));
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace engine
