#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void expectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}
} // namespace

// The visible area follows the view size in height and the screen's aspect in width, within
// 4:3..21:9; outside that range the nearest limit's width is kept.
TEST(Camera, VisibleAreaAndConversionsForSeveralScreensAndSizes) {
    struct Case {
        int w, h;
        float size;
        float halfW, halfH;
    } cases[] = {
        {1280, 720, 5, 5 * 16.0f / 9, 5},                     // 16:9
        {800, 600, 5, 5 * 4.0f / 3, 5},                       // 4:3, the narrow limit
        {2520, 1080, 7.5f, 7.5f * 21.0f / 9, 7.5f},           // 21:9, the wide limit
        {600, 800, 5, 5 * 4.0f / 3, 5 * 4.0f / 3 / 0.75f},    // portrait: keeps the 4:3 width
        {3200, 1000, 5, 5 * 21.0f / 9, 5 * 21.0f / 9 / 3.2f}, // wider than 21:9
        {1920, 1080, 0.5f, 0.5f * 16.0f / 9, 0.5f},
    };
    Vec2 center{3, -2};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " +
                     std::to_string(c.size));
        CameraView v = Camera::viewFor(center, 0, c.size, c.w, c.h);
        EXPECT_NEAR(v.halfWidth, c.halfW, 1e-3f);
        EXPECT_NEAR(v.halfHeight, c.halfH, 1e-3f);
        // Same scale on both axes: no stretching.
        EXPECT_NEAR(v.halfWidth / v.halfHeight, static_cast<float>(c.w) / c.h, 1e-4f);
        // Screen corners (origin bottom-left) land on the edges of the visible area.
        expectNear(v.screenToWorld({0, 0}), center - Vec2{c.halfW, c.halfH});
        expectNear(v.screenToWorld({float(c.w), float(c.h)}), center + Vec2{c.halfW, c.halfH});
        expectNear(v.screenToWorld({c.w / 2.0f, c.h / 2.0f}), center);
        // And back, for a few points on and off the screen.
        for (Vec2 p : {Vec2{0, 0}, Vec2{17.5f, 633}, Vec2{-40, 2000}, Vec2{float(c.w), 0}})
            expectNear(v.worldToScreen(v.screenToWorld(p)), p, 2e-3f);
    }
}

TEST(Camera, RotatedCameraStillRoundTrips) {
    CameraView v = Camera::viewFor({1, 1}, 90, 5, 1280, 720);
    // Turned a quarter left, the screen's right edge shows the world above the camera.
    expectNear(v.screenToWorld({1280, 360}), {1, 1 + 5 * 16.0f / 9});
    for (Vec2 p : {Vec2{10, 20}, Vec2{640, 360}, Vec2{1279, 719}})
        expectNear(v.worldToScreen(v.screenToWorld(p)), p, 2e-3f);
}

TEST(Camera, ComponentUsesTheRenderSystemScreenAndItsObjectTransform) {
    Engine e;
    NullBackend backend(1024, 768);
    RenderSystem rs(e, backend);
    SceneObject& o = e.scene().createObject("Main Camera");
    o.transform().setPosition(Vec3{2, 3, -10});
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = 4;
    ASSERT_EQ(Camera::main(e.scene()), &cam);
    Vec3 w = cam.screenToWorldPoint({1024, 768, 10});
    EXPECT_NEAR(w.x, 2 + 4 * 4.0f / 3, 1e-3f);
    EXPECT_NEAR(w.y, 3 + 4, 1e-3f);
    EXPECT_NEAR(w.z, 0, 1e-5f); // 10 in front of a camera at z -10
    Vec3 s = cam.worldToScreenPoint({2, 3, 0});
    EXPECT_NEAR(s.x, 512, 1e-3f);
    EXPECT_NEAR(s.y, 384, 1e-3f);
    // A degenerate size never divides by zero.
    cam.orthographicSize = 0;
    Vec3 z = cam.screenToWorldPoint({0, 0, 0});
    EXPECT_TRUE(std::isfinite(z.x) && std::isfinite(z.y));
}

TEST(Camera, MainPrefersTheNamedCameraAndSkipsDisabledOnes) {
    Engine e;
    auto& other = e.scene().createObject("Other").addComponent<Camera>();
    EXPECT_EQ(Camera::main(e.scene()), &other);
    auto& named = e.scene().createObject("Main Camera").addComponent<Camera>();
    EXPECT_EQ(Camera::main(e.scene()), &named);
    named.setEnabled(false);
    EXPECT_EQ(Camera::main(e.scene()), &other);
    other.setEnabled(false);
    EXPECT_EQ(Camera::main(e.scene()), nullptr);
}
