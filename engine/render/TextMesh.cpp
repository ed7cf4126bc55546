#include "engine/render/TextMesh.h"

#include "engine/core/SceneObject.h"
#include "engine/render/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TextMesh::describe(FieldTable<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("characterSize", &TextMesh::characterSize, FieldRange::positive(fieldLimits::kSize))
        .field("color", &TextMesh::color)
        .enumField("anchor", &TextMesh::anchor,
                   {"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                    "middleRight", "lowerLeft", "lowerCenter", "lowerRight"})
        .field("sortingOrder", static_cast<int TextMesh::*>(&TextMesh::sortingOrder));
}

void TextMesh::render(DrawContext& dc) {
    if (text.empty() || characterSize <= 0)
        return;
    const Transform& tr = object().transform();
    Vec3 scale = tr.lossyScale();
    float lineWorld = characterSize * std::fabs(scale.y);
    // Glyph rasters above a few hundred pixels only cost memory.
    int px =
        std::clamp(static_cast<int>(std::lround(lineWorld * dc.view().pixelsPerUnit())), 1, 256);
    TextureInfo tex = dc.backend().text(text, px);
    if (tex.id == 0 || tex.height <= 0)
        return;
    // The texture may hold several lines; its height in world units follows from the line
    // height the font reports as the raster's height per line.
    float unitsPerPixel = lineWorld / static_cast<float>(px);
    float w = static_cast<float>(tex.width) * unitsPerPixel * (scale.x < 0 ? -1.0f : 1.0f);
    float h = static_cast<float>(tex.height) * unitsPerPixel;
    int a = static_cast<int>(anchor);
    float ax = (a % 3) * 0.5f, ay = 1.0f - (a / 3) * 0.5f; // 0 left/bottom, 1 right/top
    Vec2 pos = tr.position().xy();
    float rot = tr.rotation();
    float x0 = -ax * w, x1 = x0 + w, y0 = -ay * h, y1 = y0 + h;
    Vec2 corners[4] = {pos + rotate({x0, y0}, rot), pos + rotate({x1, y0}, rot),
                       pos + rotate({x1, y1}, rot), pos + rotate({x0, y1}, rot)};
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    dc.texturedQuad(tex.id, corners, uv, color);
}

} // namespace engine
