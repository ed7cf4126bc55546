/*
 * Draws small scenes and checks the result at three levels: the list of what gets drawn and in
 * which order, the colours of single pixels in an in-memory image, and the file access behind
 * asset names. The order test needs no image, while the pixel tests build a fixture whose fixed
 * camera makes world points map to known pixels. A scene is filled first, then a frame is run, and
 * only after that are pixels read. Asset names are checked without a scene, through both the
 * stream and the in-memory way of reading a file.
 */
#include "engine/core/Engine.h"
#include "engine/render/AssetFile.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PngImage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include "tests/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

// Adds one sprite object and returns its component, so a test can go on to change its shape or
// image. The position is the centre: the default 2 x 2 box at x -6 covers -7 to -5.
SpriteRenderer& box(Scene& s, const char* name, Vec3 pos, Color c, int order = 0,
                    Vec2 size = {2, 2}) {
    SceneObject& o = s.createObject(name);
    o.transform().setPosition(pos);
    auto& r = o.addComponent<SpriteRenderer>();
    r.color = c;
    r.sortingOrder = order;
    r.size = size;
    return r;
}

// A camera showing x -8..8, y -4.5..4.5 on 320 x 180 pixels: 20 pixels per unit.
struct Fixture {
    // Members are destroyed in reverse order, so the render system goes before the image and the
    // engine it was built from. Keep this order.
    Engine engine;
    std::unique_ptr<ImageBackend> image;
    std::unique_ptr<RenderSystem> render;
    Fixture() {
        std::string err;
        image = ImageBackend::create(320, 180, err);
        EXPECT_TRUE(image) << err;
        render = std::make_unique<RenderSystem>(engine, *image);
        SceneObject& cam = engine.scene().createObject("Main Camera");
        cam.transform().setPosition(Vec3{0, 0, -10});
        auto& c = cam.addComponent<Camera>();
        c.orthographicSize = 4.5f;
        c.backgroundColor = {0, 0, 0.2f, 1};
    }
    // Pixel at a world point (image rows run top to bottom).
    Color at(Vec2 world) {
        // The view must repeat the fixture camera's position, size and image size by hand, or the
        // samples miss their targets. World (-6, 2) is 6 x 20 left of the middle column 160 and 2
        // x 20 above the middle, so it reads column 40, row 180 - 130 = 50.
        CameraView v = Camera::viewFor({0, 0}, 0, 4.5f, 320, 180);
        Vec2 s = v.worldToScreen(world);
        return image->pixel(static_cast<int>(s.x), static_cast<int>(180 - s.y));
    }
};

// Alpha is not compared. The default tolerance is about 5 steps of 255, which absorbs rounding to
// 8-bit channels.
void expectColor(Color got, Color want, float tol = 0.02f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
}

} // namespace

TEST(RenderSystem, DrawsBySortingOrderThenFartherZFirstThenDocumentOrder) {
    Engine e;
    NullBackend backend;
    RenderSystem rs(e, backend);
    Scene& s = e.scene();
    auto& nearLow = box(s, "near, order 0", {0, 0, -1}, {}, 0);
    auto& far = box(s, "far, order 0", {0, 0, 5}, {}, 0);
    auto& high = box(s, "order 2", {0, 0, 9}, {}, 2);
    auto& negative = box(s, "order -1", {0, 0, -9}, {}, -1);
    auto& tieA = box(s, "tie a", {0, 0, 1}, {}, 0);
    auto& tieB = box(s, "tie b", {0, 0, 1}, {}, 0);
    box(s, "disabled", {0, 0, 0}, {}, 0).setEnabled(false);
    box(s, "inactive", {0, 0, 0}, {}, 0).object().setActive(false);
    // z follows the parent chain.
    SceneObject& parent = s.createObject("parent");
    parent.transform().setPosition(Vec3{0, 0, 3});
    auto& child = box(s, "child", {0, 0, 0}, {}, 0);
    // The false keeps the local position, so local z 0 becomes world z 3 and the child sorts
    // between z 5 and the ties at z 1. Sorting by local z would put it after the ties.
    child.object().setParent(&parent, false); // world z 3

    rs.draw();
    std::vector<const Renderable*> want = {&negative, &far, &child, &tieA, &tieB, &nearLow, &high};
    // The disabled and inactive boxes must be missing from the list. The size is asserted because
    // the loop indexes both lists.
    ASSERT_EQ(rs.drawOrder().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(rs.drawOrder()[i], want[i])
            << "position " << i << ": " << rs.drawOrder()[i]->object().name();
    EXPECT_GT(backend.trianglesLastFrame(), 0);
}

TEST(RenderSystem, HeadlessImageHasTheExpectedColoursAtChosenPixels) {
    Fixture f;
    Scene& s = f.engine.scene();
    box(s, "red", {-6, 2, 0}, {1, 0, 0, 1});
    auto& circle = box(s, "green circle", {-2, 2, 0}, {0, 1, 0, 1});
    circle.shape = SpriteShape::Circle;
    // Higher sorting order wins over nearer z.
    box(s, "magenta, near", {2, 2, -5}, {1, 0, 1, 1}, 0);
    box(s, "white, far, order 1", {3, 2, 5}, {1, 1, 1, 1}, 1);
    // Same order: the nearer (smaller z) one is drawn last, on top.
    box(s, "cyan, far", {-6, -2, 3}, {0, 1, 1, 1}, 0);
    box(s, "orange, near", {-5, -2, 1}, {1, 0.5f, 0, 1}, 0);
    // Half-transparent black over white: mid grey.
    box(s, "white plate", {2, -2, 0}, {1, 1, 1, 1}, 0);
    // Blending gives 0.5 x 0 + 0.5 x 1 = 0.5 per channel. The shade is 1 wide and ends at x 2.5,
    // so the sample at 2.8 still sees the bare plate.
    box(s, "shade", {2, -2, 0}, {0, 0, 0, 0.5f}, 1, {1, 1});
    // Flipped concave polygon (an arrow pointing left once flipped).
    SceneObject& arrow = s.createObject("arrow");
    arrow.transform().setPosition(Vec3{6, -2, 0});
    auto& poly = arrow.addComponent<SpriteRenderer>();
    poly.shape = SpriteShape::Polygon;
    poly.color = {1, 1, 0, 1};
    // Unflipped, the tip is at local x 1.2 and the tail end at -1. Mirroring puts the tip at world
    // 6 - 1.2 = 4.8 and the tail end at 7. The tail reaches 0.3 from its axis, so a sample 0.7
    // above it is background.
    poly.points = {{-1, -0.3f}, {0, -0.3f}, {0, -1}, {1.2f, 0}, {0, 1}, {0, 0.3f}, {-1, 0.3f}};
    poly.flipX = true;

    f.engine.runFrame(1 / 60.0f);

    expectColor(f.at({-6, 2}), {1, 0, 0});
    expectColor(f.at({-2, 2}), {0, 1, 0});
    expectColor(f.at({-2 + 0.9f, 2 + 0.9f}), {0, 0, 0.2f}); // outside the circle, inside its box
    expectColor(f.at({2.5f, 2}), {1, 1, 1});                // overlap: white on top
    expectColor(f.at({1.5f, 2}), {1, 0, 1});                // magenta alone
    expectColor(f.at({-5.5f, -2}), {1, 0.5f, 0});           // overlap: orange on top
    expectColor(f.at({2, -2}), {0.5f, 0.5f, 0.5f}, 0.03f);
    expectColor(f.at({2.8f, -2}), {1, 1, 1});
    // Flipped: the point of the arrow is on the left, the tail on the right.
    expectColor(f.at({6 - 1.0f, -2}), {1, 1, 0});
    expectColor(f.at({6 + 0.8f, -2}), {1, 1, 0});
    expectColor(f.at({6 + 0.8f, -2 + 0.7f}), {0, 0, 0.2f}); // the notch of the concave outline
    expectColor(f.at({0, -4}), {0, 0, 0.2f});

    // The PNG on disk holds the same pixels.
    TempDir dir("rb-render-test");
    auto path = dir.path() / "shot.png";
    // The request is served by a draw, so draw() has to run before the result is asked for.
    f.render->requestScreenshot(path.string());
    f.render->draw();
    ASSERT_TRUE(f.render->screenshotWritten()) << f.render->screenshotError();
    std::string error;
    SDL_Surface* png = loadPngFile(path.string(), error);
    ASSERT_NE(png, nullptr) << error;
    // One known 32-bit format lets the pixel be read as a Uint32. The pitch is in bytes and may
    // include padding, so the row step is pitch / 4 rather than the width.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    CameraView v = Camera::viewFor({0, 0}, 0, 4.5f, 320, 180);
    Vec2 p = v.worldToScreen({-6, 2});
    Uint32 px = static_cast<Uint32*>(rgba->pixels)[int(180 - p.y) * (rgba->pitch / 4) + int(p.x)];
    Uint8 r, g, b;
    SDL_GetRGB(px, rgba->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);

    std::string err;
    EXPECT_FALSE(f.image->saveScreenshot("/nonexistent-dir/x.png", err));
    EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos) << err;
}

TEST(RenderSystem, TextLinesAndMissingImagesShowUp) {
    Fixture f;
    Scene& s = f.engine.scene();
    SceneObject& t = s.createObject("label");
    t.transform().setPosition(Vec3{-4, 2, 0});
    auto& text = t.addComponent<TextMesh>();
    text.text = "HHHH";
    text.characterSize = 2;
    text.color = {1, 1, 0, 1};

    SceneObject& l = s.createObject("line");
    auto& line = l.addComponent<LineRenderer>();
    line.points = {{-7, -3, 0}, {7, -3, 0}};
    line.width = 0.5f;
    line.color = {0, 1, 0, 1};

    auto& img = box(s, "missing image", {5, 2, 0}, {1, 0, 0, 1});
    img.shape = SpriteShape::Image;
    img.image = "sprites/does-not-exist.png";

    f.engine.runFrame(1 / 60.0f);

    // Somewhere across the text's middle there are yellow pixels.
    int yellow = 0;
    // The step of 0.05 is one pixel at 20 pixels per unit, so about 120 neighbouring pixels are
    // read. Asking for more than 10 leaves room for gaps between and inside the letters.
    for (float x = -7; x < -1; x += 0.05f) {
        Color c = f.at({x, 2});
        yellow += c.r > 0.8f && c.g > 0.8f && c.b < 0.3f;
    }
    EXPECT_GT(yellow, 10);
    expectColor(f.at({0, -3}), {0, 1, 0});
    expectColor(f.at({0, -2.5f}), {0, 0, 0.2f});
    expectColor(f.at({5, 2}), {1, 0, 0}); // a missing image draws as its tinted box
    // Text textures are cached, not made again every frame.
    std::size_t textures = f.image->textureCount();
    f.engine.runFrame(1 / 60.0f);
    EXPECT_EQ(f.image->textureCount(), textures);
}

TEST(AssetFile, OnlyPlainRelativeNamesAreOpened) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"fonts/DejaVuSans.ttf", true},
        {"a.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"fonts/../../x", false},
        {"fonts//x", false},
        {"C:\\x.png", false},
        {"\\\\server\\x", false},
        {"./x.png", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(isSafeAssetName(c.name), c.safe) << c.name;
    std::string err;
    SDL_RWops* rw = openAsset("fonts/DejaVuSans.ttf", err);
    ASSERT_NE(rw, nullptr) << err;
    EXPECT_GT(SDL_RWsize(rw), 100000);
    SDL_RWclose(rw);
    EXPECT_EQ(openAsset("../CMakeLists.txt", err), nullptr);
    EXPECT_NE(err.find("not a plain relative path"), std::string::npos);

    // The bytes kept for the font are the file's, byte for byte, and the same rules hold.
    AssetBytes font;
    ASSERT_TRUE(font.open("fonts/DejaVuSans.ttf", err)) << err;
    rw = openAsset("fonts/DejaVuSans.ttf", err);
    ASSERT_NE(rw, nullptr) << err;
    std::vector<unsigned char> read(static_cast<std::size_t>(SDL_RWsize(rw)));
    ASSERT_EQ(SDL_RWread(rw, read.data(), 1, read.size()), read.size());
    SDL_RWclose(rw);
    // Given both ends of both ranges, std::equal returns false when the lengths differ instead of
    // reading past the shorter one.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), font.data(), font.data() + font.size()));
    EXPECT_EQ(font.size(), read.size());
    AssetBytes outside, missing;
    // Cleared so that a message found below can only come from the next call.
    err.clear();
    EXPECT_FALSE(outside.open("../CMakeLists.txt", err));
    EXPECT_NE(err.find("not a plain relative path"), std::string::npos);
    err.clear();
    EXPECT_FALSE(missing.open("fonts/none.ttf", err));
    EXPECT_NE(err.find("fonts/none.ttf"), std::string::npos) << err;
}
