#include "game/ui/HudLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace game {

void HudLayout::describe(engine::FieldTable<HudLayout>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("anchor", &HudLayout::anchor, R::finite(L::kScale))
        .field("offset", &HudLayout::offset, R::finite(L::kScale))
        .field("size", &HudLayout::size, R::nonNegative(L::kScale))
        .field("fill", &HudLayout::fill)
        .field("depth", &HudLayout::depth, R::finite(L::kDistance));
}

void HudLayout::onStart() {
    layout();
}

void HudLayout::onAfterFrame() {
    layout();
}

void HudLayout::layout() {
    engine::SceneObject* parent = object().parent();
    const engine::Camera* cam = parent ? parent->getComponentInParent<engine::Camera>() : nullptr;
    if (!cam)
        return;
    // The element's parent sits at the camera, unturned and unscaled, so the view's
    // half extents are local units as well.
    const engine::CameraView v = cam->view();
    const float shortSide = 2 * std::min(v.halfWidth, v.halfHeight);
    const engine::Vec2 corner{-v.halfWidth, -v.halfHeight};
    const engine::Vec2 at = corner +
                            engine::Vec2{anchor.x * 2 * v.halfWidth, anchor.y * 2 * v.halfHeight} +
                            offset * shortSide;
    // Written only when they change: a moved or rescaled collider is rebuilt by physics.
    auto& tr = object().transform();
    const engine::Vec3 pos{at.x, at.y, depth};
    if (!(tr.localPosition() == pos))
        tr.setLocalPosition(pos);
    engine::Vec3 scale = tr.localScale();
    if (fill)
        scale = {2 * v.halfWidth, 2 * v.halfHeight, 1};
    else if (size > 0)
        scale = {size * shortSide, size * shortSide, 1};
    if (!(tr.localScale() == scale))
        tr.setLocalScale(scale);
}

} // namespace game
