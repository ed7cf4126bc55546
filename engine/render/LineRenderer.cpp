/*
 * Draws a polyline as separate wide segments with discs over the joints, and works out the world
 * box that holds it. Both take the points as they are or through the object's transform, depending
 * on useWorldSpace, and have to agree on this or culling would test a box away from the line.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/DrawContext.h"
#include "engine/render/WorldPose.h"

#include <algorithm>
#include <cmath>

namespace engine {

void LineRenderer::describe(FieldTable<LineRenderer>& t) {
    t.field("points", &LineRenderer::points, FieldRange::finite(fieldLimits::kDistance))
        .field("width", &LineRenderer::width, FieldRange::nonNegative(fieldLimits::kSize))
        .field("color", &LineRenderer::color)
        .field("loop", &LineRenderer::loop)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("sortingOrder", static_cast<int LineRenderer::*>(&LineRenderer::sortingOrder));
}

bool LineRenderer::worldBounds(Vec2& min, Vec2& max) const {
    // Without points there is no box, and min and max are left untouched.
    if (points.empty())
        return false;
    const Transform& tr = object().transform();
    for (std::size_t i = 0; i < points.size(); ++i) {
        Vec2 p = useWorldSpace ? points[i].xy() : worldPoint(tr, points[i]);
        // The first point starts the box, so whatever the caller had in min and max does not
        // matter.
        if (i == 0) {
            min = max = p;
        } else {
            min = {std::min(min.x, p.x), std::min(min.y, p.y)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y)};
        }
    }
    // Half the width on each side, and as much for the round joints.
    float r = std::fabs(width) * 0.5f;
    min -= Vec2{r, r};
    max += Vec2{r, r};
    return true;
}

void LineRenderer::render(DrawContext& dc) {
    std::size_t n = points.size();
    if (n < 2)
        return;
    const Transform& tr = object().transform();
    auto at = [&](std::size_t i) {
        return useWorldSpace ? points[i].xy() : worldPoint(tr, points[i]);
    };
    float ppu = dc.view().pixelsPerUnit();
    // Round joints hide the notches between segments of wide lines.
    bool joints = width * ppu >= 3;
    // Three points make two segments, or three when looped; the modulo below then leads the last
    // back to point 0.
    std::size_t segments = loop ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Vec2 a = at(i), b = at((i + 1) % n);
        dc.line(a, b, width, color);
        // The disc goes on the segment's end point. An open line gets none at its last point, so
        // its ends stay flat.
        if (joints && (loop || i + 1 < segments))
            dc.fillCircle(b, width * 0.5f, color);
    }
}

} // namespace engine
