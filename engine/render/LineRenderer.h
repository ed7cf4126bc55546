// A polyline of a given width and colour: trails, ropes, aim lines.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/Renderable.h"

#include <vector>

namespace engine {

class LineRenderer : public Renderable {
public:
    std::vector<Vec3> points;
    float width = 0.1f; // world units
    Color color{1, 1, 1, 1};
    bool loop = false;         // joins the last point back to the first
    bool useWorldSpace = true; // otherwise points are local to the object

    static void describe(FieldTable<LineRenderer>& t);
    void render(DrawContext& dc) override;
    bool worldBounds(Vec2& min, Vec2& max) const override;
};

} // namespace engine
