/*
 * Turns a sprite's shape, size and flips into world-space corners and hands them to the draw
 * context in its tint. Outlines are first built in local units, then scaled, flipped, turned and
 * moved by the object's pose, while images skip the outline and go out as one textured quad. The
 * bounds are worked out separately from the same pose and flips, so a change to how a shape is
 * sized or placed has to be made in both paths, or culling and drawing will disagree.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/DrawContext.h"
#include "engine/render/WorldPose.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SpriteRenderer::describe(FieldTable<SpriteRenderer>& t) {
    // The strings stand in the order of SpriteShape's values, so a new shape needs its name at the
    // same place in both lists.
    t.enumField("shape", &SpriteRenderer::shape, {"box", "circle", "capsule", "polygon", "image"})
        .field("size", &SpriteRenderer::size, FieldRange::nonNegative(fieldLimits::kSize))
        .field("points", &SpriteRenderer::points, FieldRange::finite(fieldLimits::kSize))
        .field("image", &SpriteRenderer::image, FieldText::AssetPath, "a PNG file")
        .field("color", &SpriteRenderer::color, "tint with alpha")
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", static_cast<int SpriteRenderer::*>(&SpriteRenderer::sortingOrder),
               "lower draws first");
}

namespace {

// Local outline of the shape, counter-clockwise, before flips and the transform.
void localOutline(const SpriteRenderer& s, float pixelRadiusHint, std::vector<Vec2>& out) {
    Vec2 h = s.size * 0.5f;
    switch (s.shape) {
    case SpriteShape::Box:
    case SpriteShape::Image:
        out.insert(out.end(), {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}});
        break;
    case SpriteShape::Circle: {
        int n = DrawContext::circleSegments(pixelRadiusHint);
        // Both axes are multiplied by half of size.x, so size.y has no effect on a circle.
        const Vec2* unit = DrawContext::unitCircle(n);
        for (int i = 0; i < n; ++i)
            out.push_back({unit[i].x * h.x, unit[i].y * h.x});
        break;
    }
    case SpriteShape::Capsule: {
        bool vertical = h.y >= h.x;
        float r = vertical ? h.x : h.y;
        // For size 1 x 2, r is 0.5 and reach is 0.5: the round ends centre on (0, 0.5) and (0,
        // -0.5). With equal sides reach is 0 and the two halves meet as a circle.
        float reach = (vertical ? h.y : h.x) - r; // centre of each round end
        int n = DrawContext::circleSegments(pixelRadiusHint) / 2 + 1;
        for (int end = 0; end < 2; ++end) {
            // Upright, the first arc sweeps 0 to 180 degrees over the top and the second 180 to
            // 360 under the bottom. Lying down, both start a quarter turn earlier. The straight
            // sides are simply the gaps between the arcs.
            float start = (vertical ? 0.0f : -0.5f * kPi) + static_cast<float>(end) * kPi;
            Vec2 c =
                vertical ? Vec2{0, end == 0 ? reach : -reach} : Vec2{end == 0 ? reach : -reach, 0};
            for (int i = 0; i < n; ++i) {
                // Dividing by n - 1 puts a point on both ends of the arc, which the straight sides
                // need; n must therefore be at least 2.
                float a = start + kPi * static_cast<float>(i) / static_cast<float>(n - 1);
                out.push_back(c + Vec2{std::cos(a) * r, std::sin(a) * r});
            }
        }
        break;
    }
    case SpriteShape::Polygon:
        out.insert(out.end(), s.points.begin(), s.points.end());
        break;
    }
}

} // namespace

void SpriteRenderer::worldOutline(std::vector<Vec2>& out, float pixelsPerUnit) const {
    out.clear();
    const WorldPose pose = WorldPose::of(object().transform());
    const Vec2 scale = pose.scale, pos = pose.position;
    // The radius on screen decides how many segments a round shape gets, so it must include the
    // scale before the outline is built.
    float radiusPx = std::fabs(size.x * 0.5f * scale.x) * pixelsPerUnit;
    localOutline(*this, radiusPx, out);
    float sx = scale.x * (flipX ? -1.0f : 1.0f), sy = scale.y * (flipY ? -1.0f : 1.0f);
    // rotate() for every corner, with its sine and cosine worked out once for them all.
    float c, s;
    turnOf(pose.rotation, c, s);
    for (Vec2& p : out) {
        Vec2 v{p.x * sx, p.y * sy};
        p = pos + Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
    }
    // A mirrored transform turns the winding around; keep it counter-clockwise.
    if (sx * sy < 0)
        std::reverse(out.begin(), out.end());
}

// Returns false, leaving min and max untouched, only for a polygon without points.
bool SpriteRenderer::worldBounds(Vec2& min, Vec2& max) const {
    const WorldPose pose = WorldPose::of(object().transform());
    const Vec2 scale = pose.scale;
    float sx = scale.x * (flipX ? -1.0f : 1.0f), sy = scale.y * (flipY ? -1.0f : 1.0f);
    // The local box of the outline, scaled and flipped.
    Vec2 lo, hi;
    if (shape == SpriteShape::Polygon) {
        if (points.empty())
            return false;
        // Starting from the first point rather than zero keeps the box tight when the polygon lies
        // away from its origin.
        lo = hi = {points[0].x * sx, points[0].y * sy};
        for (Vec2 p : points) {
            Vec2 q{p.x * sx, p.y * sy};
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        }
    } else {
        // A circle's diameter is size.x on both axes.
        float hx = std::fabs(size.x * 0.5f * sx);
        float hy = std::fabs((shape == SpriteShape::Circle ? size.x : size.y) * 0.5f * sy);
        lo = {-hx, -hy};
        hi = {hx, hy};
    }
    // Turned with the object: the box around the turned box.
    float c, s;
    turnOf(pose.rotation, c, s);
    // Only a polygon can have a middle other than zero, and that middle has to turn with the
    // object too.
    Vec2 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    Vec2 centre = pose.position + Vec2{mid.x * c - mid.y * s, mid.x * s + mid.y * c};
    // A 2 x 1 box turned by 90 degrees has half (1, 0.5), c = 0 and s = 1, giving an extent of
    // (0.5, 1).
    Vec2 extent{std::fabs(c) * half.x + std::fabs(s) * half.y,
                std::fabs(s) * half.x + std::fabs(c) * half.y};
    min = centre - extent;
    max = centre + extent;
    return true;
}

void SpriteRenderer::render(DrawContext& dc) {
    // Kept between calls so that its memory is reused; worldOutline empties it first.
    thread_local std::vector<Vec2> outline;
    if (shape == SpriteShape::Image) {
        TextureInfo tex = image.empty() ? TextureInfo{} : dc.backend().image(image);
        if (tex.id == 0) {
            // A missing image shows as its tinted box, so the object stays visible.
            worldOutline(outline, dc.view().pixelsPerUnit());
            dc.fillConvex(outline.data(), static_cast<int>(outline.size()), color);
            return;
        }
        const Transform& tr = object().transform();
        Vec3 scale = tr.lossyScale();
        Vec2 h{size.x * 0.5f * scale.x, size.y * 0.5f * scale.y};
        Vec2 pos = tr.position().xy();
        float rot = tr.rotation();
        Vec2 corners[4] = {pos + rotate({-h.x, -h.y}, rot), pos + rotate({h.x, -h.y}, rot),
                           pos + rotate({h.x, h.y}, rot), pos + rotate({-h.x, h.y}, rot)};
        // Flips swap texture coordinates here instead of moving corners: with flipX the left
        // corners read u = 1 and the right ones u = 0.
        float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
        float v0 = flipY ? 0.0f : 1.0f, v1 = 1.0f - v0; // image rows run top to bottom
        Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        dc.texturedQuad(tex.id, corners, uv, color);
        return;
    }
    worldOutline(outline, dc.view().pixelsPerUnit());
    if (shape == SpriteShape::Polygon)
        dc.fillPolygon(outline.data(), static_cast<int>(outline.size()), color);
    else
        dc.fillConvex(outline.data(), static_cast<int>(outline.size()), color);
}

} // namespace engine
