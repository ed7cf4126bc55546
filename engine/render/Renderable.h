// Base of every component the render system draws. Items are drawn by sorting order, then
// the farther z (larger, as the camera looks toward +z) first; screen overlays come last.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class DrawContext;

class Renderable : public Component {
public:
    int sortingOrder = 0;

    // Adds this item's triangles; called only while it is enabled and its object active.
    virtual void render(DrawContext& dc) = 0;
    // Drawn in screen pixels over the world (controls), not through the camera.
    virtual bool screenSpace() const { return false; }
};

} // namespace engine
