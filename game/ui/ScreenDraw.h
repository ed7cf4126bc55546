// Drawing in screen pixels over the world view, for overlays (hints, the replay's frame):
// a filled rectangle, and a text texture placed by its top-left corner.
#pragma once

#include "engine/render/DrawContext.h"

namespace game::screenDraw {

inline void fillRect(engine::DrawContext& dc, engine::Vec2 min, engine::Vec2 max, engine::Color c) {
    const engine::CameraView& v = dc.view();
    const engine::Vec2 w[4] = {v.screenToWorld(min), v.screenToWorld({max.x, min.y}),
                               v.screenToWorld(max), v.screenToWorld({min.x, max.y})};
    dc.fillConvex(w, 4, c);
}

inline void textAt(engine::DrawContext& dc, const engine::TextureInfo& t, float x0, float y0,
                   engine::Color c) {
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    const engine::Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    const engine::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    dc.texturedQuadScreen(t.id, corners, uv, c);
}

} // namespace game::screenDraw
