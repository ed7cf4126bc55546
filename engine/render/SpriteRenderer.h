// A filled shape or an image on its object: box, circle, capsule, polygon or image, tinted
// by a colour with alpha, optionally flipped, drawn in its sorting order.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/Renderable.h"

#include <string>
#include <vector>

namespace engine {

enum class SpriteShape { Box, Circle, Capsule, Polygon, Image };

class SpriteRenderer : public Renderable {
public:
    // What culling reads (shape, flips, size, points) comes first, side by side: for a
    // sprite out of view the render system reads this short run of it and nothing else.
    SpriteShape shape = SpriteShape::Box;
    bool flipX = false;
    bool flipY = false;
    // Size in local units before the object's scale: box and image width x height, circle
    // diameter (x), capsule width x height (round ends on the longer axis).
    Vec2 size{1, 1};
    std::vector<Vec2> points; // polygon outline, local units
    std::string image;        // PNG asset name, e.g. "sprites/crate.png"
    Color color{1, 1, 1, 1};

    static void describe(FieldTable<SpriteRenderer>& t);
    void render(DrawContext& dc) override;
    bool worldBounds(Vec2& min, Vec2& max) const override;

    // The outline in world units (the shapes, not images), in counter-clockwise order.
    void worldOutline(std::vector<Vec2>& out, float pixelsPerUnit = 100) const;
};

} // namespace engine
