// A polyline of a given width and colour: trails, ropes, aim lines.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/Renderable.h"

#include <vector>

namespace engine {

class LineRenderer : public Renderable {
public:
    // What culling reads comes first, side by side (see SpriteRenderer).
    std::vector<Vec3> points;
    float width = 0.1f;        // world units
    bool loop = false;         // joins the last point back to the first
    bool useWorldSpace = true; // otherwise points are local to the object
    Color color{1, 1, 1, 1};

    static void describe(FieldTable<LineRenderer>& t);
    void render(DrawContext& dc) override;
    bool worldBounds(Vec2& min, Vec2& max) const override;
};

} // namespace engine
