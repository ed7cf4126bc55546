/*
 * Builds two scenes entirely in code and registers each builder under a number and a name. The
 * builders share three helpers that create an object with its main component and hand back a
 * reference, so the caller can set what the parameters leave out. The input scene depends on
 * TestPawn: it finds the buttons by object name and plays their sounds through the audio source on
 * the camera object, so names, sizes and components here have to agree with that class.
 */
#include "app/TestScenes.h"

#include "app/TestPawn.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace app {

using namespace engine;

namespace {

// The size is half the visible height, so 5 shows y from -5 to 5. At z -10 the camera stands in
// front of everything the scenes place, whose depths run from -1 to 2.
SceneObject& camera(Scene& s, float size, Color background) {
    SceneObject& o = s.createObject("Main Camera");
    o.transform().setPosition(Vec3{0, 0, -10});
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = size;
    cam.backgroundColor = background;
    // TestPawn looks for its audio source on the main camera's object; without this one the
    // touches would still be counted, but silently.
    o.addComponent<AudioSource>();
    return o;
}

SpriteRenderer& sprite(Scene& s, const char* name, SpriteShape shape, Vec3 pos, Vec2 size,
                       Color color, int order = 0) {
    SceneObject& o = s.createObject(name);
    o.transform().setPosition(pos);
    auto& r = o.addComponent<SpriteRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.sortingOrder = order;
    return r;
}

TextMesh& text(Scene& s, const char* name, Vec3 pos, const char* t, float size, Color c) {
    SceneObject& o = s.createObject(name);
    o.transform().setPosition(pos);
    auto& m = o.addComponent<TextMesh>();
    m.text = t;
    m.characterSize = size;
    m.color = c;
    // Above the sprites made by sprite(), whose orders in these scenes go no higher than 5.
    m.sortingOrder = 10;
    return m;
}

// Known colours at known places, so a screenshot can be checked pixel by pixel (see the
// app tests): the camera shows x -8.9..8.9, y -5..5 at 16:9.
void buildRenderTest(Engine& e) {
    Scene& s = e.scene();
    camera(s, 5, {0.1f, 0.1f, 0.12f, 1});
    sprite(s, "Red Box", SpriteShape::Box, {-6, 2.5f, 0}, {2.5f, 2}, {1, 0, 0, 1});
    sprite(s, "Green Circle", SpriteShape::Circle, {-2, 2.5f, 0}, {2.4f, 2.4f}, {0, 1, 0, 1});
    auto& capsule =
        sprite(s, "Blue Capsule", SpriteShape::Capsule, {2, 2.5f, 0}, {1.2f, 2.8f}, {0, 0, 1, 1});
    capsule.object().transform().setRotation(30);
    auto& poly =
        sprite(s, "Yellow Arrow", SpriteShape::Polygon, {6, 2.5f, 0}, {1, 1}, {1, 1, 0, 1});
    // A concave outline, to show that polygons need not be convex.
    poly.points = {{-1.2f, -0.5f}, {0.2f, -0.5f}, {0.2f, -1.2f}, {1.4f, 0},
                   {0.2f, 1.2f},   {0.2f, 0.5f},  {-1.2f, 0.5f}};
    poly.flipX = true; // points left

    // Draw order: the white box has the higher sorting order and covers the magenta one,
    // though the magenta one is nearer the camera.
    sprite(s, "Magenta Box", SpriteShape::Box, {-5.5f, -1.5f, -1}, {2, 2}, {1, 0, 1, 1}, 0);
    // The boxes overlap at x -5.5..-4.5 and y -2.5..-1, so a pixel at (-5, -1.75) has to be white.
    // Moving or resizing either box changes where that can be checked.
    sprite(s, "White Box", SpriteShape::Box, {-4.5f, -2, 1}, {2, 2}, {1, 1, 1, 1}, 1);
    // Same sorting order: the farther (larger z) cyan box is drawn first, the orange on top.
    sprite(s, "Cyan Box", SpriteShape::Box, {-1.5f, -1.5f, 2}, {2, 2}, {0, 1, 1, 1}, 0);
    // Here the overlap is x -1.5..-0.5 and y -2.5..-1. With equal orders the depth alone decides,
    // so z 2 against z 1 is what puts orange at (-1, -1.75).
    sprite(s, "Orange Box", SpriteShape::Box, {-0.5f, -2, 1}, {2, 2}, {1, 0.5f, 0, 1}, 0);
    // Half-transparent black over white gives mid grey.
    sprite(s, "Grey Plate", SpriteShape::Box, {3.5f, -1.5f, 0}, {2.5f, 2}, {1, 1, 1, 1}, 0);
    // Plate and shade share the same position and depth, so the higher order is what puts the
    // shade on top. Blending gives 0.5 * 0 + 0.5 * 1 = 0.5 per channel, and a white border of 0.65
    // at the sides and 0.4 above and below stays visible.
    sprite(s, "Shade", SpriteShape::Box, {3.5f, -1.5f, 0}, {1.2f, 1.2f}, {0, 0, 0, 0.5f}, 1);

    SceneObject& line = s.createObject("Zigzag");
    auto& lr = line.addComponent<LineRenderer>();
    // The ends at x -8 and 8 and the lowest point at y -4.5 stay inside the camera's view, with
    // room for the line's half width of 0.06.
    lr.points = {{-8, -4.3f, 0}, {-4, -3.8f, 0}, {0, -4.5f, 0}, {4, -3.8f, 0}, {8, -4.3f, 0}};
    lr.width = 0.12f;
    lr.color = {0.9f, 0.9f, 0.2f, 1};

    text(s, "Title", {0, 4.3f, 0}, "Ragdoll Brawl render test", 0.6f, {1, 1, 1, 1});

    SceneObject& sparks = s.createObject("Sparks");
    sparks.transform().setPosition(Vec3{7, -2, 0});
    auto& ps = sparks.addComponent<ParticleSystem>();
    ps.burstCount = 40;
    ps.startColor = {1, 0.8f, 0.2f, 1};
    ps.startSpeed = 3;
    ps.startLifetime = 1.5f;
    ps.coneAngle = 40;
    ps.looping = true;
    // At 30 particles a second living 1.5 s each, the steady emission keeps about 45 alive,
    // besides the burst.
    ps.rateOverTime = 30;
    ps.gravity = {0, -2};

    s.createObject("Joystick").addComponent<Joystick>();
}

void buildInputTest(Engine& e) {
    Scene& s = e.scene();
    camera(s, 5, {0.08f, 0.1f, 0.08f, 1});
    SceneObject& pawn = s.createObject("Pawn");
    auto& body = pawn.addComponent<SpriteRenderer>();
    body.shape = SpriteShape::Circle;
    body.size = {0.8f, 0.8f};
    body.color = {0.9f, 0.9f, 0.9f, 1};
    auto& p = pawn.addComponent<TestPawn>();
    p.speed = 4;
    // The pawn reads its stick through this handle; left empty, its physics step returns at once
    // and the pawn stays where it is.
    p.joystick = s.createObject("Joystick").addComponent<Joystick>();
    // TestPawn searches the scene for exactly these names, so a button renamed only here would
    // turn its touches into misses.
    const char* names[] = {"Hit", "Kick", "Shoot"};
    Color colors[] = {{0.9f, 0.3f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    for (int i = 0; i < 3; ++i) {
        // The centres are (5, -3.5), (6.3, -2.9) and (7.6, -2.3), about 1.43 apart. That is more
        // than the diameter of 1.1, so no touch can fall on two buttons. The diameter must stay
        // twice the 0.55 radius that TestPawn tests with.
        auto& b = sprite(s, names[i], SpriteShape::Circle, {5.0f + 1.3f * i, -3.5f + 0.6f * i, 0},
                         {1.1f, 1.1f}, colors[i], 5);
        auto& label = b.object().addComponent<TextMesh>();
        label.text = names[i];
        label.characterSize = 0.3f;
        label.color = {0, 0, 0, 1};
        // One above the button's own order of 5, so the label is not hidden behind its circle.
        label.sortingOrder = 6;
    }
    text(s, "Help", {0, 4.4f, 0}, "arrows/WASD or drag on the left: move; J K L: buttons", 0.35f,
         {0.8f, 0.9f, 0.8f, 1});
}

} // namespace

// Adding TestPawn to the component registry is what lets a trace field name it, since the trace
// writer resolves component names there.
void registerTestScenes(Engine& engine) {
    ComponentRegistry::global().add<TestPawn>("TestPawn");
    engine.registerScene(kRenderTestScene, "render-test", buildRenderTest);
    engine.registerScene(kInputTestScene, "input-test", buildInputTest);
}

} // namespace app
