// Screen elements under the camera: placed at their point of the view whatever the screen's
// shape, sized from the screen's short side, and left untouched while nothing changes (a
// moved or rescaled collider is rebuilt by physics, so needless writes cost every frame).
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/ui/HudLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace engine;

namespace {

// A camera at (3, 2, -10) of view size 5, a canvas at the camera, one element on it.
struct Hud {
    Engine engine;
    NullBackend backend;
    RenderSystem render{engine, backend};
    SceneObject& cameraObject = engine.scene().createObject("Main Camera");
    Camera& camera = cameraObject.addComponent<Camera>();
    SceneObject& canvas = engine.scene().createObject("Canvas", &cameraObject);
    SceneObject& element = engine.scene().createObject("Kick", &canvas);
    game::HudLayout& layout = element.addComponent<game::HudLayout>();

    Hud(int w, int h) : backend(w, h) {
        cameraObject.transform().setPosition(Vec3{3, 2, -10});
        camera.orthographicSize = 5;
    }
    void frame() { engine.runFrame(1.0f / 60); }
};

TEST(HudLayout, PlacesTheElementAtItsPointOfTheViewSizedFromTheShortSide) {
    struct Case {
        const char* what;
        int w, h;
        float halfWidth, halfHeight; // the view the camera shows on that screen
    } cases[] = {
        {"16:9 landscape: the height is the short side", 1280, 720, 5 * 16.0f / 9, 5},
        {"4:3 landscape", 1024, 768, 5 * 4.0f / 3, 5},
        // Narrower than 4:3: the 4:3 width stays and more height shows, so the width is
        // the short side.
        {"9:16 portrait: the width is the short side", 720, 1280, 5 * 4.0f / 3,
         5 * 4.0f / 3 * 16 / 9},
    };
    for (const Case& c : cases) {
        Hud hud(c.w, c.h);
        hud.layout.anchor = {1, 0}; // bottom right
        hud.layout.offset = {-0.1f, 0.1f};
        hud.layout.size = 0.2f;
        hud.layout.depth = 2;
        hud.frame();
        const float shortSide = 2 * std::min(c.halfWidth, c.halfHeight);
        const Vec3 local = hud.element.transform().localPosition();
        EXPECT_NEAR(local.x, c.halfWidth - 0.1f * shortSide, 1e-4f) << c.what;
        EXPECT_NEAR(local.y, -c.halfHeight + 0.1f * shortSide, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(local.z, 2) << c.what;
        const Vec3 world = hud.element.transform().position();
        EXPECT_NEAR(world.x, 3 + local.x, 1e-4f) << c.what;
        EXPECT_NEAR(world.y, 2 + local.y, 1e-4f) << c.what;
        EXPECT_NEAR(hud.element.transform().localScale().x, 0.2f * shortSide, 1e-4f) << c.what;
        EXPECT_NEAR(hud.element.transform().localScale().y, 0.2f * shortSide, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(hud.element.transform().localScale().z, 1) << c.what;
    }
}

TEST(HudLayout, FillCoversTheViewAndSizeZeroKeepsTheScale) {
    Hud fill(1280, 720);
    fill.layout.fill = true;
    fill.frame();
    EXPECT_NEAR(fill.element.transform().localScale().x, 10 * 16.0f / 9, 1e-4f);
    EXPECT_NEAR(fill.element.transform().localScale().y, 10, 1e-4f);
    EXPECT_NEAR(fill.element.transform().localPosition().x, 0, 1e-4f) << "anchored at the middle";

    Hud kept(1280, 720);
    kept.element.transform().setLocalScale({0.3f, 0.4f, 1});
    kept.layout.size = 0;
    kept.frame();
    EXPECT_FLOAT_EQ(kept.element.transform().localScale().x, 0.3f);
    EXPECT_FLOAT_EQ(kept.element.transform().localScale().y, 0.4f);
}

TEST(HudLayout, WritesTheTransformOnlyWhenTheViewChanged) {
    Hud hud(1280, 720);
    hud.layout.anchor = {0, 1};
    hud.layout.offset = {0.1f, -0.1f};
    hud.frame();
    const std::uint32_t placed = hud.element.transformVersion();
    for (int i = 0; i < 5; ++i)
        hud.frame();
    EXPECT_EQ(hud.element.transformVersion(), placed) << "nothing changed: nothing written";

    hud.camera.orthographicSize = 6; // a zoom: the view grows
    hud.frame();
    EXPECT_GT(hud.element.transformVersion(), placed);
    EXPECT_NEAR(hud.element.transform().localPosition().y, 6 - 0.1f * 12, 1e-4f);

    const std::uint32_t zoomed = hud.element.transformVersion();
    hud.backend.resize(1024, 768); // the screen turned to another shape
    hud.frame();
    EXPECT_GT(hud.element.transformVersion(), zoomed);
    EXPECT_NEAR(hud.element.transform().localPosition().x, -6 * 4.0f / 3 + 0.1f * 12, 1e-4f);
}

} // namespace
