/*
 * Converts between world units and screen pixels, and finds the camera a scene is drawn with.
 * view() takes the screen size, the object's position and its rotation to viewFor(), which settles
 * the visible extents; the point conversions then work on the resulting CameraView. That view is
 * built anew for each conversion and not kept, so it follows a moved camera or a resized screen at
 * once.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace engine {

// Every corner of every shape goes through these: a camera that is not turned (the game's
// never is) skips the sine and cosine, with the very same result.
Vec2 CameraView::worldToScreen(Vec2 world) const {
    Vec2 local = rotation == 0 ? world - center : rotate(world - center, -rotation);
    // With 720 pixels of height and a halfHeight of 5 this is 72, so a point one unit right of the
    // centre lands 72 pixels right of the middle.
    float ppu = pixelsPerUnit();
    return {local.x * ppu + pixelWidth * 0.5f, local.y * ppu + pixelHeight * 0.5f};
}

Vec2 CameraView::screenToWorld(Vec2 screen) const {
    float ppu = pixelsPerUnit();
    Vec2 local{(screen.x - pixelWidth * 0.5f) / ppu, (screen.y - pixelHeight * 0.5f) / ppu};
    return center + (rotation == 0 ? local : rotate(local, rotation));
}

void Camera::describe(FieldTable<Camera>& t) {
    t.field("orthographicSize", &Camera::orthographicSize, FieldRange::positive(fieldLimits::kSize))
        .field("backgroundColor", &Camera::backgroundColor, "colour behind everything");
}

CameraView Camera::viewFor(Vec2 center, float rotation, float size, int w, int h) {
    CameraView v;
    v.center = center;
    v.rotation = rotation;
    // At least one pixel each way, so that neither the aspect nor pixelsPerUnit() becomes zero or
    // divides by zero.
    v.pixelWidth = std::max(w, 1);
    v.pixelHeight = std::max(h, 1);
    // A zero or negative size would divide by zero in every conversion.
    size = std::max(size, 1e-4f);
    float aspect = static_cast<float>(v.pixelWidth) / static_cast<float>(v.pixelHeight);
    if (aspect < kMinAspect) {
        // For 600 x 800 and size 5 the aspect is 0.75: halfWidth is 6.67 and halfHeight grows to
        // 8.89.
        v.halfWidth = size * kMinAspect;
        v.halfHeight = v.halfWidth / aspect;
    } else if (aspect > kMaxAspect) {
        v.halfWidth = size * kMaxAspect;
        v.halfHeight = v.halfWidth / aspect;
    } else {
        v.halfHeight = size;
        v.halfWidth = size * aspect;
    }
    return v;
}

CameraView Camera::view() const {
    int w = RenderSystem::kDefaultWidth, h = RenderSystem::kDefaultHeight;
    if (auto* rs = engine().subsystem<RenderSystem>()) {
        w = rs->screenWidth();
        h = rs->screenHeight();
    }
    const Transform& tr = object().transform();
    return viewFor(tr.position().xy(), tr.rotation(), orthographicSize, w, h);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    Vec2 w = view().screenToWorld(screen.xy());
    return {w.x, w.y, object().transform().position().z + screen.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec2 s = view().worldToScreen(world.xy());
    return {s.x, s.y, world.z - object().transform().position().z};
}

Camera* Camera::main(Scene& scene) {
    if (SceneObject* o = scene.find("Main Camera"))
        if (auto* c = o->getComponent<Camera>(); c && c->enabled())
            return c;
    // May hand back a disabled camera while an enabled one exists, hence the full search after it.
    if (auto* c = scene.findObjectOfType<Camera>(); c && c->enabled())
        return c;
    std::vector<Camera*> all; // rare: the first camera is disabled
    scene.findObjectsOfType(all);
    for (Camera* c : all)
        if (c->enabled())
            return c;
    return nullptr;
}

} // namespace engine
