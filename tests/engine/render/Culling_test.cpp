// Drawing costs what is on screen: the render system keeps its own list of running
// renderers, leaves out those whose bounds miss the view, and the software rasteriser fills
// convex fans as one outline with exactly the pixels of their triangles.
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Raster.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// A camera at the origin showing x -8..8, y -4.5..4.5 on 320 x 180 pixels.
struct Stage {
    Engine engine;
    NullBackend backend{320, 180};
    RenderSystem render{engine, backend};
    Camera& camera;
    Stage() : camera(engine.scene().createObject("Main Camera").addComponent<Camera>()) {
        camera.orthographicSize = 4.5f;
    }
    SpriteRenderer& sprite(const char* name, Vec2 pos, Vec2 size = {1, 1},
                           SpriteShape shape = SpriteShape::Box) {
        SceneObject& o = engine.scene().createObject(name);
        o.transform().setPosition(pos);
        auto& r = o.addComponent<SpriteRenderer>();
        r.size = size;
        r.shape = shape;
        return r;
    }
    bool drawn(const Renderable& r) {
        for (const Renderable* d : render.drawOrder())
            if (d == &r)
                return true;
        return false;
    }
};

} // namespace

TEST(Culling, OnlyItemsWhoseBoundsReachTheViewAreDrawn) {
    struct Case {
        const char* name;
        Vec2 pos, size;
        float rotation;
        SpriteShape shape;
        bool drawn;
    } cases[] = {
        {"in the middle", {0, 0}, {1, 1}, 0, SpriteShape::Box, true},
        {"far right", {30, 0}, {1, 1}, 0, SpriteShape::Box, false},
        {"far below", {0, -30}, {1, 1}, 0, SpriteShape::Circle, false},
        {"just past the right edge", {8.7f, 0}, {1, 1}, 0, SpriteShape::Box, false},
        {"overlapping the right edge", {8.4f, 0}, {1, 1}, 0, SpriteShape::Box, true},
        // Centre far outside, but long enough to cross the view.
        {"long plank from outside", {20, 0}, {30, 0.2f}, 0, SpriteShape::Box, true},
        // The same plank stood up only reaches y -15..15 at x 20: out.
        {"plank turned upright", {20, 0}, {30, 0.2f}, 90, SpriteShape::Box, false},
        {"big circle from below", {0, -14}, {20, 20}, 0, SpriteShape::Circle, true},
        {"capsule off the top", {0, 6}, {0.5f, 2}, 0, SpriteShape::Capsule, false},
    };
    Stage st;
    std::vector<SpriteRenderer*> sprites;
    for (const Case& c : cases) {
        auto& r = st.sprite(c.name, c.pos, c.size, c.shape);
        r.object().transform().setRotation(c.rotation);
        sprites.push_back(&r);
    }
    // An off-view polygon whose points reach into the view from an offset outline.
    auto& poly = st.sprite("polygon reaching in", {12, 0});
    poly.shape = SpriteShape::Polygon;
    poly.points = {{-5, -1}, {0, -1}, {0, 1}, {-5, 1}};
    // A line in local space under a parent far away, and one in world space across.
    SceneObject& holder = st.engine.scene().createObject("holder");
    holder.transform().setPosition(Vec2{0, 40});
    auto& farLine = holder.addComponent<LineRenderer>();
    farLine.useWorldSpace = false;
    farLine.points = {{-1, 0, 0}, {1, 0, 0}};
    auto& across = st.engine.scene().createObject("across").addComponent<LineRenderer>();
    across.points = {{-30, 1, 0}, {30, 1, 0}};

    st.render.draw();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(st.drawn(*sprites[i]), cases[i].drawn) << cases[i].name;
    EXPECT_TRUE(st.drawn(poly));
    EXPECT_FALSE(st.drawn(farLine));
    EXPECT_TRUE(st.drawn(across));
    std::size_t all = std::size(cases) + 3;
    EXPECT_EQ(st.render.trackedCount(), all);

    // The camera moves onto the far box; a turned camera sees the upright plank's corner
    // region differently, but the far box is now in the middle of the view.
    st.camera.object().transform().setPosition(Vec2{30, 0});
    st.render.draw();
    EXPECT_TRUE(st.drawn(*sprites[1]));
    EXPECT_FALSE(st.drawn(*sprites[0]));
    // Turned a quarter, the view is 9 wide and 16 tall: the upright plank at x 20 (10 to
    // the left of the camera) is still out, a box 7 above the camera is now in.
    st.camera.object().transform().setRotation(90);
    auto& above = st.sprite("above", {30, 7});
    st.render.draw();
    EXPECT_TRUE(st.drawn(above));
    EXPECT_FALSE(st.drawn(*sprites[6]));
}

TEST(Culling, TheListFollowsEnablingAndKeepsDocumentOrderForTies) {
    Stage st;
    auto& a = st.sprite("a", {0, 0});
    auto& b = st.sprite("b", {0, 0});
    auto& c = st.sprite("c", {0, 0});
    a.setEnabled(false);
    c.object().setActive(false);
    st.render.draw();
    EXPECT_EQ(st.render.drawOrder(), (std::vector<const Renderable*>{&b}));
    EXPECT_EQ(st.render.trackedCount(), 1u);
    // Back on, last first: ties still draw in document order.
    c.object().setActive(true);
    a.setEnabled(true);
    st.render.draw();
    EXPECT_EQ(st.render.drawOrder(), (std::vector<const Renderable*>{&a, &b, &c}));
    st.engine.scene().destroy(b.object());
    st.render.draw();
    EXPECT_EQ(st.render.drawOrder(), (std::vector<const Renderable*>{&a, &c}));
    EXPECT_EQ(st.render.trackedCount(), 2u);
}

TEST(Culling, ARenderSystemMadeAfterTheSceneFindsWhatRuns) {
    Engine e;
    SceneObject& a = e.scene().createObject("a");
    auto& on = a.addComponent<SpriteRenderer>();
    e.scene().createObject("b").addComponent<SpriteRenderer>().setEnabled(false);
    NullBackend backend;
    auto render = std::make_unique<RenderSystem>(e, backend);
    render->draw();
    EXPECT_EQ(render->drawOrder(), (std::vector<const Renderable*>{&on}));
    // Gone, it lets go of its items; a new one picks them up again.
    render.reset();
    a.setActive(false);
    a.setActive(true);
    render = std::make_unique<RenderSystem>(e, backend);
    render->draw();
    EXPECT_EQ(render->trackedCount(), 1u);
}

// Each renderer's box is kept from one frame to the next with what it was worked out from;
// whatever changes a box (its object's pose, however written, an ancestor, the renderer's
// own fields, edited in place too) must reach the next drawing.
TEST(Culling, AKeptBoxFollowsEverythingItWasWorkedOutFrom) {
    struct Case {
        const char* name;
        bool drawnBefore, drawnAfter;
        // Builds the item, returns the change made after the first drawings.
        std::function<std::function<void()>(Stage&)> build;
    };
    auto sprite = [](Stage& st, Vec2 pos, Vec2 size = {1, 1}) -> SpriteRenderer& {
        return st.sprite("item", pos, size);
    };
    auto child = [](Stage& st, Vec2 parentPos) -> SceneObject& {
        SceneObject& parent = st.engine.scene().createObject("parent");
        parent.transform().setPosition(parentPos);
        SceneObject& c = st.engine.scene().createObject("child");
        c.setParent(&parent, false);
        c.addComponent<SpriteRenderer>();
        return c;
    };
    auto polygon = [](Stage& st, std::vector<Vec2> points) -> SpriteRenderer& {
        auto& r = st.sprite("polygon", {12, 0});
        r.shape = SpriteShape::Polygon;
        r.points = std::move(points);
        return r;
    };
    auto line = [](Stage& st, bool world, std::vector<Vec3> points) -> LineRenderer& {
        SceneObject& o = st.engine.scene().createObject("line");
        o.transform().setPosition(Vec2{30, 0});
        auto& l = o.addComponent<LineRenderer>();
        l.useWorldSpace = world;
        l.points = std::move(points);
        return l;
    };
    const Case cases[] = {
        {"own pose written quietly, as the physics writes it back", false, true,
         [&](Stage& st) -> std::function<void()> {
             Transform& t = sprite(st, {30, 0}).object().transform();
             return [&t] { t.setLocalPoseQuietly({0, 0, 0}, 0); };
         }},
        {"turned quietly: a long plank swings out of view", true, false,
         [&](Stage& st) -> std::function<void()> {
             Transform& t = sprite(st, {12, 0}, {30, 0.2f}).object().transform();
             return [&t] { t.setLocalPoseQuietly({12, 0, 0}, 90); };
         }},
        {"its parent moved", false, true,
         [&](Stage& st) -> std::function<void()> {
             SceneObject& c = child(st, {30, 0});
             return [&c] { c.parent()->transform().setPosition(Vec2{0, 0}); };
         }},
        {"its parent written quietly", false, true,
         [&](Stage& st) -> std::function<void()> {
             SceneObject& c = child(st, {30, 0});
             return [&c] { c.parent()->transform().setLocalPoseQuietly({0, 0, 0}, 0); };
         }},
        {"given a parent in view", false, true,
         [&](Stage& st) -> std::function<void()> {
             SceneObject& o = sprite(st, {30, 0}).object();
             SceneObject& p = st.engine.scene().createObject("parent");
             p.transform().setPosition(Vec2{-30, 0});
             return [&o, &p] { o.setParent(&p, false); };
         }},
        {"scaled up", false, true,
         [&](Stage& st) -> std::function<void()> {
             Transform& t = sprite(st, {12, 0}).object().transform();
             return [&t] { t.setLocalScale({20, 1, 1}); };
         }},
        {"its size written", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& r = sprite(st, {12, 0});
             return [&r] { r.size = {20, 1}; };
         }},
        // A circle's diameter is size.x on both axes: the flat box becomes a round 4 high.
        {"turned into a circle", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& r = sprite(st, {0, 6}, {4, 0.2f});
             return [&r] { r.shape = SpriteShape::Circle; };
         }},
        {"a polygon reaching in, flipped away", true, false,
         [&](Stage& st) -> std::function<void()> {
             auto& r = polygon(st, {{-5, -1}, {0, -1}, {0, 1}, {-5, 1}});
             return [&r] { r.flipX = true; };
         }},
        {"a polygon's point moved in place", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& r = polygon(st, {{1, -1}, {2, -1}, {2, 1}, {1, 1}});
             return [&r] { r.points[0].x = -10; };
         }},
        {"a polygon of many points, one moved in place", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& r = polygon(st, {{1, -1}, {2, -1}, {3, 0}, {2, 1}, {1, 1}, {0.5f, 0}});
             return [&r] { r.points[5].x = -10; };
         }},
        {"a local line's end moved in place (a health bar)", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& l = line(st, false, {{-1, 0, 0}, {1, 0, 0}});
             return [&l] { l.points[1] = {-30, 0, 0}; };
         }},
        {"a world line's end moved in place (a rope)", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& l = line(st, true, {{30, 0, 0}, {31, 0, 0}});
             return [&l] { l.points[0] = {0, 0, 0}; };
         }},
        {"a world line's object moved: the line stays", false, false,
         [&](Stage& st) -> std::function<void()> {
             auto& l = line(st, true, {{30, 0, 0}, {31, 0, 0}});
             return [&l] { l.object().transform().setPosition(Vec2{0, 0}); };
         }},
        {"a line widened", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& l = line(st, true, {{-1, 6, 0}, {1, 6, 0}});
             return [&l] { l.width = 4; };
         }},
        {"moved while switched off", false, true,
         [&](Stage& st) -> std::function<void()> {
             auto& r = sprite(st, {30, 0});
             return [&r, &st] {
                 r.setEnabled(false);
                 st.render.draw();
                 r.object().transform().setLocalPoseQuietly({0, 0, 0}, 0);
                 r.setEnabled(true);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st;
        std::function<void()> change = c.build(st);
        st.render.draw();
        ASSERT_EQ(st.render.drawOrder().size(), c.drawnBefore ? 1u : 0u);
        st.render.draw(); // from the kept box
        EXPECT_EQ(st.render.drawOrder().size(), c.drawnBefore ? 1u : 0u);
        change();
        st.render.draw();
        EXPECT_EQ(st.render.drawOrder().size(), c.drawnAfter ? 1u : 0u);
    }
}

namespace {

// Shows one object elsewhere for the drawing only, the way a replay shows recorded poses:
// written with no version, and put back before anything else runs.
struct ShowElsewhere : DrawOverride {
    Transform* t = nullptr;
    Vec3 shown, saved;
    void beforeDraw() override {
        saved = t->localPosition();
        t->setLocalPoseUnseen(shown, t->localRotation());
    }
    void afterDraw() override { t->setLocalPoseUnseen(saved, t->localRotation()); }
};

} // namespace

TEST(Culling, ADrawingOfOtherPosesCullsByThemAndTheNextOneByTheRealOnes) {
    Stage st;
    // The shown body is the parent; its child carries the sprite, as a visor on a head.
    SceneObject& head = st.engine.scene().createObject("head");
    head.transform().setPosition(Vec2{30, 0});
    SceneObject& visor = st.engine.scene().createObject("visor");
    visor.setParent(&head, false);
    auto& r = visor.addComponent<SpriteRenderer>();
    ShowElsewhere replay;
    replay.t = &head.transform();
    replay.shown = {0, 0, 0};
    for (int round = 0; round < 2; ++round) {
        st.render.draw();
        EXPECT_TRUE(st.render.drawOrder().empty());
        st.render.setDrawOverride(&replay);
        st.render.draw();
        EXPECT_EQ(st.render.drawOrder(), (std::vector<const Renderable*>{&r}));
        st.render.setDrawOverride(nullptr);
    }
    // The other way round: shown away while the real pose is in view.
    head.transform().setPosition(Vec2{0, 0});
    replay.shown = {30, 0, 0};
    st.render.draw();
    EXPECT_EQ(st.render.drawOrder().size(), 1u);
    st.render.setDrawOverride(&replay);
    st.render.draw();
    EXPECT_TRUE(st.render.drawOrder().empty());
    st.render.setDrawOverride(nullptr);
    st.render.draw();
    EXPECT_EQ(st.render.drawOrder().size(), 1u);
}

namespace {

// Changes nothing: a drawing under it works every box out afresh, with no record and no box
// about an origin.
struct Afresh : DrawOverride {
    void beforeDraw() override {}
    void afterDraw() override {}
};

} // namespace

// Boxes kept from frame to frame and the boxes about an object's origin that end most moving
// items far out of view must leave out exactly what the boxes worked out afresh leave out:
// a tree of turned and scaled (mirrored too) parents, sprites of every shape, polygons off
// their origin, local and world lines, near the edges of a view that moves and turns, while
// poses are written quietly and loudly and fields in place, or nothing moves at all.
TEST(Culling, KeptAndRoughBoxesLeaveOutWhatFreshBoxesLeaveOut) {
    Stage st;
    Scene& scene = st.engine.scene();
    Random rng(11);
    std::vector<SceneObject*> objects;
    std::vector<SpriteRenderer*> sprites;
    std::vector<LineRenderer*> lines;
    auto somewhere = [&] { return Vec2{rng.range(-14.0f, 14.0f), rng.range(-9.0f, 9.0f)}; };
    auto anyScale = [&] {
        float sx = rng.range(0.3f, 2.5f), sy = rng.range(0.3f, 2.5f);
        return Vec3{rng.value() < 0.2f ? -sx : sx, sy, 1};
    };
    auto polygonPoints = [&] {
        Vec2 off{rng.range(-4.0f, 4.0f), rng.range(-4.0f, 4.0f)};
        std::vector<Vec2> pts;
        int n = rng.range(3, 7); // past what a record holds, sometimes
        for (int k = 0; k < n; ++k)
            pts.push_back(off + Vec2{rng.range(-1.5f, 1.5f), rng.range(-1.5f, 1.5f)});
        return pts;
    };
    const SpriteShape shapes[] = {SpriteShape::Box, SpriteShape::Circle, SpriteShape::Capsule,
                                  SpriteShape::Polygon, SpriteShape::Image};
    for (int i = 0; i < 80; ++i) {
        SceneObject& o = scene.createObject("part");
        // A third are roots; the others hang under an earlier object, up to a few deep.
        if (i > 0 && rng.value() < 0.66f)
            o.setParent(objects[static_cast<std::size_t>(rng.range(0, i))], false);
        o.transform().setLocalPosition(Vec3{somewhere() * (o.parent() ? 0.3f : 1.0f)});
        o.transform().setLocalRotation(rng.range(-180.0f, 180.0f));
        o.transform().setLocalScale(anyScale());
        objects.push_back(&o);
        if (i % 5 == 4) {
            auto& l = o.addComponent<LineRenderer>();
            l.useWorldSpace = i % 10 == 9;
            for (int k = rng.range(1, 6); k > 0; --k)
                l.points.push_back(Vec3{somewhere() * (l.useWorldSpace ? 1.0f : 0.3f)});
            l.width = rng.range(0.05f, 1.0f);
            lines.push_back(&l);
            continue;
        }
        auto& r = o.addComponent<SpriteRenderer>();
        r.shape = shapes[i % 5];
        r.size = {rng.range(0.1f, 3.0f), rng.range(0.1f, 3.0f)};
        r.flipX = rng.value() < 0.3f;
        if (r.shape == SpriteShape::Polygon)
            r.points = polygonPoints();
        sprites.push_back(&r);
    }

    Afresh afresh;
    Transform& cam = st.camera.object().transform();
    int shown = 0, hidden = 0;
    for (int frame = 0; frame < 300; ++frame) {
        SCOPED_TRACE(frame);
        int what = frame % 6;
        for (SceneObject* o : objects) {
            if (what >= 4 || rng.value() < 0.5f)
                continue; // two frames in six nothing moves but the camera
            Transform& t = o->transform();
            Vec3 p = t.localPosition() + Vec3{rng.range(-0.6f, 0.6f), rng.range(-0.6f, 0.6f), 0};
            float a = t.localRotation() + rng.range(-40.0f, 40.0f);
            if (what == 0)
                t.setLocalPosition(p), t.setLocalRotation(a);
            else if (what == 3 && rng.value() < 0.1f)
                t.setLocalScale(anyScale());
            else
                t.setLocalPoseQuietly(p, a); // as the physics writes it back
        }
        if (what == 2)
            for (SpriteRenderer* r : sprites) {
                if (rng.value() < 0.1f)
                    r->size = {rng.range(0.1f, 3.0f), rng.range(0.1f, 3.0f)};
                if (r->shape == SpriteShape::Polygon && rng.value() < 0.2f)
                    r->points[0].x += rng.range(-2.0f, 2.0f);
            }
        if (what == 1)
            for (LineRenderer* l : lines)
                l->points.back().x += rng.range(-1.0f, 1.0f);
        cam.setPosition(Vec2{rng.range(-4.0f, 4.0f), rng.range(-3.0f, 3.0f)});
        cam.setRotation(frame % 3 == 0 ? rng.range(-30.0f, 30.0f) : 0);
        st.camera.orthographicSize = rng.range(2.0f, 6.0f);

        st.render.draw();
        std::vector<const Renderable*> kept = st.render.drawOrder();
        st.render.setDrawOverride(&afresh);
        st.render.draw();
        st.render.setDrawOverride(nullptr);
        ASSERT_EQ(kept, st.render.drawOrder());
        shown += static_cast<int>(kept.size());
        hidden += static_cast<int>(objects.size() - kept.size());
    }
    // Both ways were tried many times.
    EXPECT_GT(shown, 3000);
    EXPECT_GT(hidden, 3000);
}

namespace {

// Pixels of a flat-coloured mesh drawn into a small buffer.
std::vector<std::uint32_t> rasterise(const std::vector<Vertex>& v, const std::vector<int>& idx,
                                     int w = 64, int h = 48) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h), 0xff101010u);
    RasterTarget t{px.data(), w, h, w};
    EXPECT_TRUE(rasterFlatTriangles(t, v.data(), static_cast<int>(v.size()), idx.data(),
                                    static_cast<int>(idx.size())));
    return px;
}

Vertex corner(float x, float y, std::uint8_t alpha) {
    Vertex v;
    v.x = x, v.y = y;
    v.r = 200, v.g = 40, v.b = 90, v.a = alpha;
    return v;
}

} // namespace

TEST(Raster, AConvexFanFillsTheSamePixelsAsItsTrianglesOneByOne) {
    struct Case {
        const char* name;
        float cx, cy, rx, ry;
        int corners;
        std::uint8_t alpha;
    } cases[] = {
        {"small circle", 20.3f, 17.7f, 6.2f, 6.2f, 12, 255},
        {"large circle past every edge", 30, 20, 45, 45, 96, 255},
        {"half-transparent ellipse", 33.5f, 24.25f, 20, 9.5f, 40, 128},
        {"thin sliver of a line", 10, 10, 25, 0.6f, 4, 255},
        {"tiny, under a pixel", 40.4f, 30.4f, 0.4f, 0.4f, 12, 255},
        {"far outside", 500, 500, 10, 10, 24, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Vertex> v;
        for (int i = 0; i < k.corners; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(k.corners) + 0.1f;
            v.push_back(corner(k.cx + std::cos(a) * k.rx, k.cy + std::sin(a) * k.ry, k.alpha));
        }
        std::vector<int> fan, shuffled;
        for (int i = 1; i + 1 < k.corners; ++i)
            fan.insert(fan.end(), {0, i, i + 1});
        // The same triangles, each turned so no two make a fan: drawn one by one.
        for (int i = 1; i + 1 < k.corners; ++i)
            shuffled.insert(shuffled.end(), {i, i + 1, 0});
        EXPECT_EQ(rasterise(v, fan), rasterise(v, shuffled));
    }
}

TEST(Raster, FansThatAreNotConvexOrNotFiniteAreDrawnAsTriangles) {
    // A fan over a concave outline (an arrow head notch): its triangles overlap the notch
    // differently from a scan of the outline, so it must stay triangles.
    std::vector<Vertex> v = {corner(5, 5, 255), corner(40, 10, 255), corner(20, 20, 255),
                             corner(40, 30, 255), corner(5, 40, 255)};
    std::vector<int> fan = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    std::vector<int> apart = {1, 2, 0, 2, 3, 0, 3, 4, 0};
    EXPECT_EQ(rasterise(v, fan), rasterise(v, apart));
    // The notch at (35, 20) stays background.
    EXPECT_EQ(rasterise(v, fan)[20 * 64 + 35], 0xff101010u);

    // A broken corner never reaches the pixels or the int conversions.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    for (float bad : {nan, huge, -huge}) {
        std::vector<Vertex> w = {corner(5, 5, 255), corner(bad, 10, 255), corner(20, 40, 255),
                                 corner(2, 30, 255)};
        std::vector<int> f = {0, 1, 2, 0, 2, 3};
        rasterise(w, f); // no crash, no sanitizer report
    }
}
