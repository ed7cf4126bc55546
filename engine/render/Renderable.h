// Base of every component the render system draws. Items are drawn by sorting order, then
// the farther z (larger, as the camera looks toward +z) first, then in the order they joined
// the scene; screen overlays come last. Items whose world bounds lie outside the camera's
// view are not drawn at all.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstddef>

namespace engine {

class DrawContext;
class RenderSystem;

class Renderable : public Component {
public:
    int sortingOrder = 0;

    // Adds this item's triangles; called only while it is enabled, its object active and its
    // bounds in view.
    virtual void render(DrawContext& dc) = 0;
    // Drawn in screen pixels over the world (controls), not through the camera.
    virtual bool screenSpace() const { return false; }
    // A world box that holds everything render draws, for culling against the view. False
    // when the item cannot tell: it is then always drawn.
    virtual bool worldBounds(Vec2& /*min*/, Vec2& /*max*/) const { return false; }

    // Joins the render system's list while running, leaves it when stopped.
    void onRunningChanged(bool running) override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr; // the one whose list holds it
    std::size_t slot_ = 0;           // its place in that list
};

} // namespace engine
