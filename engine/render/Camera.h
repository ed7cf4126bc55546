// The orthographic camera that shows the world: its view size is half the visible height in
// world units, and the visible width follows the screen's aspect between 4:3 and 21:9.
// Screen positions are pixels with the origin at the bottom-left corner, y up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

// What one camera shows on a screen of a given size: enough to convert both ways.
struct CameraView {
    Vec2 center;        // world point at the middle of the screen
    float rotation = 0; // degrees, counter-clockwise
    float halfHeight = 5, halfWidth = 5;
    int pixelWidth = 1, pixelHeight = 1;

    // Pixels per world unit (the same along both axes).
    float pixelsPerUnit() const { return static_cast<float>(pixelHeight) / (2 * halfHeight); }
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 screen) const;
};

class Camera : public Component {
public:
    // Narrowest and widest screen shapes the view adapts to without changing its height.
    static constexpr float kMinAspect = 4.0f / 3.0f;
    static constexpr float kMaxAspect = 21.0f / 9.0f;

    float orthographicSize = 5; // half the visible height, world units
    Color backgroundColor{0.11f, 0.12f, 0.14f, 1};

    static void describe(FieldTable<Camera>& t);

    // The visible area for a camera at `center` on a screen of w x h pixels. Within
    // 4:3..21:9 the height is 2 x size; a narrower screen keeps the 4:3 width and shows more
    // height, a wider one keeps the 21:9 width and shows less height, so nothing is ever
    // letterboxed.
    static CameraView viewFor(Vec2 center, float rotation, float size, int w, int h);

    // This camera on the engine's current screen (the render system's, 1280 x 720 without
    // one).
    CameraView view() const;
    // Screen pixels (z: distance in front of the camera) to a world point, and back.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToScreenPoint(Vec3 world) const;

    // The camera that draws the scene: the one on "Main Camera", else the first active one.
    static Camera* main(Scene& scene);
};

} // namespace engine
