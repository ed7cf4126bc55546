/*
 * Drives the input layer frame by frame and checks what game code would read back. Events go in
 * through the finger calls, press, setStick, SdlInput::handle or an InputScript, and the tests
 * read them as touches and stick values after runFrame. Positions are pixels with y upward, so
 * expected numbers follow from the 1280 x 720 screen and the camera's size. A press names a scene
 * object and becomes a touch where the camera shows it, so the press tests place both a camera and
 * the buttons. Input carries over between frames, so the order of events and frames within a test
 * matters.
 */
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/Joystick.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"

#ifdef RB_HAVE_PHYSICS
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#endif

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace engine;

namespace {

// An engine with input and a camera showing x -8.9..8.9, y -5..5 on the default 1280 x 720.
struct Fixture {
    // Declared before input, which is built from it and is therefore destroyed first.
    Engine engine;
    Input input{engine};
    // Not owned: the component belongs to the scene object made in the constructor.
    Camera* camera = nullptr;
    Fixture() {
        SceneObject& c = engine.scene().createObject("Main Camera");
        c.transform().setPosition(Vec3{0, 0, -10});
        camera = &c.addComponent<Camera>();
        camera->orthographicSize = 5;
    }
    void frame() { engine.runFrame(1 / 60.0f); }
    // Joins the touches in the order Input lists them, as "0:moved 1:began ". Each entry leaves a
    // trailing space, so an empty string means no touches at all.
    std::string phases() const {
        std::string s;
        for (auto& t : input.touches())
            s += std::to_string(t.fingerId) + ":" + touchPhaseName(t.phase) + " ";
        return s;
    }
};

} // namespace

TEST(Input, TouchPhasesAcrossFrames) {
    Fixture f;
    f.input.fingerDown(0, {100, 100});
    f.frame();
    EXPECT_EQ(f.phases(), "0:began ");
    // No event was queued for this frame, so the finger that began in the last one is now
    // stationary.
    f.frame();
    EXPECT_EQ(f.phases(), "0:stationary ");
    f.input.fingerMove(0, {110, 95});
    f.input.fingerDown(1, {900, 300});
    f.frame();
    EXPECT_EQ(f.phases(), "0:moved 1:began ");
    // The difference from the last frame's position: 110 - 100 = 10 and 95 - 100 = -5.
    EXPECT_EQ(f.input.touch(0).deltaPosition, (Vec2{10, -5}));
    // The up carries a new position, which the ended touch reports instead of the last move's
    // (110, 95).
    f.input.fingerUp(0, {120, 90});
    f.input.fingerCancel(1);
    f.frame();
    EXPECT_EQ(f.phases(), "0:ended 1:canceled ");
    EXPECT_EQ(f.input.touch(0).position, (Vec2{120, 90}));
    // Ended and canceled touches are listed for one frame, then dropped.
    f.frame();
    EXPECT_EQ(f.phases(), "");

    // Down and up inside one frame: the touch still begins, and ends the frame after.
    f.input.fingerDown(3, {5, 5});
    // The up has to wait a frame, or code that looks for a beginning touch would miss a quick tap.
    f.input.fingerUp(3, {6, 6});
    f.frame();
    EXPECT_EQ(f.phases(), "3:began ");
    f.frame();
    EXPECT_EQ(f.phases(), "3:ended ");
    f.frame();
    EXPECT_EQ(f.phases(), "");

    // Moves and ups of unknown fingers are ignored; a repeated down is a move.
    f.input.fingerMove(7, {1, 1});
    f.input.fingerUp(8, {1, 1});
    f.input.fingerDown(2, {50, 50});
    f.frame();
    // Finger 2 is still held, so a second beginning would have no ending between the two.
    f.input.fingerDown(2, {60, 50});
    f.frame();
    EXPECT_EQ(f.phases(), "2:moved ");
}

TEST(Input, PressesBeginATouchWhereTheCameraShowsTheButton) {
    Fixture f;
    SceneObject& kick = f.engine.scene().createObject("Kick");
    kick.transform().setPosition(Vec3{4, -2.5f, 0});
    f.input.press("Kick");
    // A name without an object adds no touch and does not disturb the press queued before it.
    f.input.press("NoSuchButton");
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    const Touch& t = f.input.touch(0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // Ids from kPressFingerBase up mark touches made by presses, which keeps them apart from real
    // fingers.
    EXPECT_GE(t.fingerId, Input::kPressFingerBase);
    EXPECT_NEAR(t.position.x, 640 + 4 * 72, 1e-3f); // 72 pixels per unit at 720 / 10
    EXPECT_NEAR(t.position.y, 360 - 2.5f * 72, 1e-3f);
    // Depth 10 is the distance from the camera at z -10 to the button at z 0. The way back gives
    // (928 - 640) / 72 = 4.
    Vec3 back = f.camera->screenToWorldPoint(Vec3{t.position, 10});
    EXPECT_NEAR(back.x, 4, 1e-3f);
    // Nobody releases a press: it ends by itself in the next frame.
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Ended);
    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);
    // An inactive button is not there to press.
    kick.setActive(false);
    f.input.press("Kick");
    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);
}

TEST(Input, FocusLossEndsFingersAndPausesARunningGameOnce) {
    Fixture f;
    f.input.fingerDown(0, {100, 100});
    // Held as if by a key, to show that losing focus clears the stick as well as the fingers.
    f.input.setStick({1, 0});
    f.frame();
    f.input.setFocused(false); // no "Pause" object: nothing to press
    f.frame();
    EXPECT_EQ(f.phases(), "0:canceled ");
    EXPECT_EQ(f.input.stick(), (Vec2{0, 0}));
    // Focus has to come back first, so that the next loss is a change again.
    f.input.setFocused(true);

    // With this object in the scene, the same loss of focus now presses it.
    f.engine.scene().createObject("Pause");
    f.input.setFocused(false);
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_GE(f.input.touch(0).fingerId, Input::kPressFingerBase);
    f.input.setFocused(true);
    // Lets the press reach its ended phase here, so that a touch in the next frame could only come
    // from a new press.
    f.frame();
    // Already paused: losing focus again must not press "Pause" (that would resume).
    f.engine.time().timeScale = 0;
    f.input.setFocused(false);
    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);
}

TEST(Joystick, TableOfFingerMovesGivesTheExpectedVectors) {
    // Radius 0.1 x 720 = 72 pixels; dead zone 0.2 of it.
    Fixture f;
    auto& stick = f.engine.scene().createObject("Stick").addComponent<Joystick>();
    stick.radius = 0.1f;
    stick.deadZone = 0.2f;
    // One event and the stick's value after the frame that follows it. The rows build on each
    // other: finger 0 stays down until "released", and its offsets count from where it landed,
    // (200, 300). A move of 10 pixels is 10 / 72 = 0.14 of the radius, below the dead zone; 36
    // pixels is 0.5, and the range left after the dead zone is stretched to 0..1, giving 0.3 / 0.8
    // = 0.375.
    struct Step {
        const char* what;
        int finger;
        FingerAction action;
        Vec2 position;
        Vec2 expected;
    } steps[] = {
        {"down in the left half: centred there", 0, FingerAction::Down, {200, 300}, {0, 0}},
        {"inside the dead zone", 0, FingerAction::Move, {210, 300}, {0, 0}},
        {"half way right", 0, FingerAction::Move, {200 + 36, 300}, {(0.5f - 0.2f) / 0.8f, 0}},
        {"full up", 0, FingerAction::Move, {200, 300 + 72}, {0, 1}},
        {"past the edge: clamped", 0, FingerAction::Move, {200 - 500, 300}, {-1, 0}},
        {"diagonal past the edge", 0, FingerAction::Move, {500, 0}, {0.7071f, -0.7071f}},
        {"released", 0, FingerAction::Up, {500, 0}, {0, 0}},
        {"down in the right half: ignored", 1, FingerAction::Down, {1000, 300}, {0, 0}},
        {"its moves too", 1, FingerAction::Move, {1100, 300}, {0, 0}},
    };
    for (auto& s : steps) {
        if (s.action == FingerAction::Down)
            f.input.fingerDown(s.finger, s.position);
        else if (s.action == FingerAction::Move)
            f.input.fingerMove(s.finger, s.position);
        else
            f.input.fingerUp(s.finger, s.position);
        f.frame();
        EXPECT_NEAR(stick.value().x, s.expected.x, 1e-3f) << s.what;
        EXPECT_NEAR(stick.value().y, s.expected.y, 1e-3f) << s.what;
        // The limit is on the length, not on each axis, so a diagonal is no stronger than a
        // straight push. The extra 0.0001 allows for float rounding.
        EXPECT_LE(stick.value().magnitude(), 1.0001f) << s.what;
    }
    // Finger 1 is still down in the right half here, so this also shows that it never took the
    // stick.
    EXPECT_FALSE(stick.held());

    // Keyboard and gamepad drive the same value while no finger holds the stick.
    f.input.setStick({0, -1});
    f.frame();
    EXPECT_EQ(stick.value(), (Vec2{0, -1}));
    // The stick set above is still (0, -1), but the finger lands on its own centre and so reads
    // zero.
    f.input.fingerDown(2, {300, 300});
    f.frame();
    EXPECT_EQ(stick.value(), (Vec2{0, 0})); // the finger wins
    f.input.fingerUp(2, {300, 300});
    // Cleared along with the finger, since the set stick would otherwise take over again once
    // nothing holds the joystick.
    f.input.setStick({0, 0});
    f.frame();
    EXPECT_EQ(stick.value(), (Vec2{0, 0}));
}

TEST(Joystick, FixedStickOnlyAnswersFingersThatLandOnIt) {
    Fixture f;
    auto& stick = f.engine.scene().createObject("Stick").addComponent<Joystick>();
    stick.floating = false;
    stick.fixedCenter = {0.25f, 0.5f}; // (320, 360)
    stick.radius = 0.1f;
    // With no dead zone, even the small offset below shows in the value.
    stick.deadZone = 0;
    f.input.fingerDown(0, {100, 100}); // left half, but far from the stick
    f.frame();
    // Whether a finger holds the stick is decided when it lands. Had this one held it, 80 pixels
    // right of the centre would read as full right.
    f.input.fingerMove(0, {400, 360});
    f.frame();
    EXPECT_EQ(stick.value(), (Vec2{0, 0}));
    f.input.fingerDown(1, {330, 360});
    f.frame();
    EXPECT_NEAR(stick.value().x, 10 / 72.0f, 1e-3f); // measured from the fixed centre
    EXPECT_EQ(stick.center(), (Vec2{320, 360}));
    // Presses from keys never grab the stick.
    f.input.fingerUp(1, {330, 360});
    f.engine.scene().createObject("Hit").transform().setPosition(Vec3{-5.55f, 0, 0});
    f.input.press("Hit");
    f.frame();
    f.frame();
    EXPECT_FALSE(stick.held());
    // A radius of zero gives a zero vector instead of a division by zero.
    EXPECT_EQ(Joystick::valueFor({1, 0}, 0, 0.1f), (Vec2{0, 0}));
}

TEST(SdlInput, MouseIsOneFingerTouchCopiesAreDroppedKeysPressButtons) {
    Fixture f;
    std::vector<std::string> hooks;
    WindowHooks h;
    h.toggleFullscreen = [&] { hooks.push_back("fullscreen"); };
    h.toggleDebugView = [&] { hooks.push_back("debug"); };
    h.quit = [&] { hooks.push_back("quit"); };
    // There is no window, so the positions below scale to the engine's 1280 x 720.
    SdlInput sdl(nullptr, h);
    f.engine.scene().createObject("Hit").transform().setPosition(Vec3{1, 1, 0});

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID; // SDL's copy of a touch: dropped
    // Taking this copy as well would turn one touch on a screen into two fingers.
    sdl.handle(f.input, e);
    f.frame();
    EXPECT_EQ(f.input.touchCount(), 0);

    e.button.which = 0;
    e.button.x = 10;
    e.button.y = 0;
    sdl.handle(f.input, e);
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Began);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL's finger ids can be any number, so they are mapped to small ones. The mouse button is
    // never released in this test and keeps 0 in use.
    finger.tfinger.fingerId = 123456;
    // SDL gives touch positions as 0..1 from the top left: 0.5 x 1280 = 640, and (1 - 0.25) x 720
    // = 540 from the bottom.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    sdl.handle(f.input, finger);
    f.frame();
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.touch(1).fingerId, 1); // the mouse took 0
    EXPECT_NEAR(f.input.touch(1).position.x, 640, 1e-3f);
    EXPECT_NEAR(f.input.touch(1).position.y, 540, 1e-3f); // y turned upward

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_D;
    sdl.handle(f.input, key);
    // D is still held, so right and up add to (1, 1), which is scaled back to length 1: 0.7071 on
    // each axis.
    key.key.keysym.scancode = SDL_SCANCODE_UP;
    sdl.handle(f.input, key);
    key.key.keysym.scancode = SDL_SCANCODE_J;
    sdl.handle(f.input, key);
    key.key.repeat = 1; // auto-repeat presses nothing more
    sdl.handle(f.input, key);
    key.key.repeat = 0;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    sdl.handle(f.input, key);
    key.key.keysym.scancode = SDL_SCANCODE_F1;
    sdl.handle(f.input, key);
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    // Alt with Return is the second way to fullscreen, hence the second "fullscreen" among the
    // hooks.
    key.key.keysym.mod = KMOD_LALT;
    sdl.handle(f.input, key);
    f.frame();
    EXPECT_NEAR(f.input.stick().x, 0.7071f, 1e-3f);
    EXPECT_NEAR(f.input.stick().y, 0.7071f, 1e-3f);
    int presses = 0;
    // The mouse and the finger are still in the list, so only beginning touches with press ids are
    // counted: J's first key-down.
    for (auto& t : f.input.touches())
        presses += t.fingerId >= Input::kPressFingerBase && t.phase == TouchPhase::Began;
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"fullscreen", "debug", "fullscreen"}));

    key.type = SDL_KEYUP;
    key.key.keysym.mod = 0;
    // Only up is released; D still holds the stick to the right, now at full length.
    key.key.keysym.scancode = SDL_SCANCODE_UP;
    sdl.handle(f.input, key);
    f.frame();
    EXPECT_EQ(f.input.stick(), (Vec2{1, 0}));

    // A null button marks a key that presses nothing. EXPECT_STREQ takes two null pointers as
    // equal, so Q needs no case of its own.
    struct Binding {
        int scancode;
        const char* button;
    } keys[] = {{SDL_SCANCODE_J, "Hit"},
                {SDL_SCANCODE_K, "Kick"},
                {SDL_SCANCODE_L, "Shoot"},
                {SDL_SCANCODE_ESCAPE, "Pause"},
                {SDL_SCANCODE_Q, nullptr}};
    for (auto& b : keys)
        EXPECT_STREQ(SdlInput::buttonForKey(b.scancode), b.button);
    EXPECT_STREQ(SdlInput::buttonForControllerButton(SDL_CONTROLLER_BUTTON_START), "Pause");
    EXPECT_STREQ(SdlInput::buttonForControllerButton(SDL_CONTROLLER_BUTTON_A), "Hit");
}

#ifdef RB_HAVE_PHYSICS
// The road of a key press: J presses "Hit", a touch begins at the button's screen position,
// and the game's own touch code finds the button's collider there with the point query.
TEST(SdlInput, KeyPressReachesTheNamedButtonColliderThroughThePointQuery) {
    Engine engine;
    PhysicsWorld physics;
    engine.addSubsystem(physics);
    Input input(engine);
    SceneObject& cam = engine.scene().createObject("Main Camera");
    // Away from the origin, so a conversion that left out the camera's position would miss the
    // button. At size 7 a unit is 720 / 14 = 51.4 pixels, which puts "Hit" at about (949, 103).
    cam.transform().setPosition(Vec3{20, 5, -10}); // the camera follows the player
    auto& camera = cam.addComponent<Camera>();
    camera.orthographicSize = 7;
    // The first element spells out std::pair so that the braces after it take the same type. The
    // buttons are 1.5 wide and 2 apart, so no two overlap.
    for (auto [name, x] : {std::pair{"Hit", 26.0f}, {"Kick", 24.0f}, {"Shoot", 22.0f}}) {
        SceneObject& b = engine.scene().createObject(name);
        b.transform().setPosition(Vec3{x, 0, -1});
        b.addComponent<BoxCollider>().setSize({1.5f, 1.5f});
    }
    // Covers x 15..35 and y -0.5..0.5, so the point at "Hit" lies in both colliders and the query
    // has to choose the button, at z -1, over the floor at z 5.
    SceneObject& floor = engine.scene().createObject("floor");
    floor.transform().setPosition(Vec3{25, 0, 5}); // behind the buttons, overlapping them
    floor.addComponent<BoxCollider>().setSize({20, 1});

    SdlInput sdl(nullptr, {});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_J;
    sdl.handle(input, key);
    engine.runFrame(1 / 60.0f);

    ASSERT_EQ(input.touchCount(), 1);
    const Touch& t = input.touch(0);
    ASSERT_EQ(t.phase, TouchPhase::Began);
    // The depth does not matter here: an orthographic camera gives the same x and y at any depth,
    // and the query uses only those.
    Vec3 world = camera.screenToWorldPoint(Vec3{t.position, 0});
    Collider* hit = physics.pointQuery(world.xy());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object().name(), "Hit");
    // physics is declared after engine and is destroyed before it, so it has to be taken out of
    // the engine while both still exist.
    engine.shutdown();
    engine.removeSubsystem(physics);
}
#endif

TEST(InputScript, ParsesFramesTimesTouchesAndPressesAndRejectsMistakesWithTheLine) {
    // Frame 2 stands before frame 1 on purpose: lines need not be in order. "touch" and "press"
    // each appear both as a single value and as a list.
    std::istringstream good(R"(# a comment
{"seed": 42, "scene": "input-test", "screen": [800, 600]}
{"frame": 2, "joystick": [1, 0], "press": "Hit"}
{"frame": 1, "dt": 0.02, "touch": [{"id": 0, "phase": "down", "x": 10, "y": 20}]}
{"frame": 3, "touch": {"id": 0, "phase": "up", "x": 11, "y": 20}, "press": ["Kick", "Shoot"]}
{"time": 0.06, "joystick": [0, 0.5]}
{"end": 6}
)");
    InputScript script;
    std::string err;
    ASSERT_TRUE(script.parse(good, "good.jsonl", err)) << err;
    EXPECT_EQ(script.seed, 42u);
    EXPECT_EQ(script.scene, "input-test");
    EXPECT_EQ(script.width, 800);
    EXPECT_EQ(script.length(), 6);
    // A frame's own "dt" wins; frame 2 has none and gets the fallback passed in.
    EXPECT_FLOAT_EQ(script.frameTime(1, 0.5f), 0.02f);
    EXPECT_FLOAT_EQ(script.frameTime(2, 0.5f), 0.5f);

    Engine e;
    Input input(e);
    input.addSource(script);
    e.scene().createObject("Main Camera").addComponent<Camera>();
    for (const char* n : {"Hit", "Kick", "Shoot"})
        e.scene().createObject(n);
    std::vector<std::string> log;
    // Called for each frame, even one without input, so the log also shows when nothing happened.
    input.setRecorder([&](const FrameInput& f) {
        std::string s = std::to_string(f.frame) + ":";
        for (auto& t : f.fingers)
            s += std::string(" ") + fingerActionName(t.action);
        // Set only when the stick is given anew, so frames 4 and 5 log nothing though it is still
        // held.
        if (f.stickChanged)
            s += " stick";
        for (auto& p : f.presses)
            s += " " + p;
        log.push_back(s);
    });
    // Frame 1 runs with the script's own 0.02. Frame 3 then spans about 0.053 to 0.070 s, which is
    // why the line at time 0.06 lands in it.
    for (int i = 0; i < 6; ++i)
        e.runFrame(i == 1 ? 0.02f : 1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"0:", "1: down", "2: stick Hit",
                                             "3: up stick Kick Shoot", "4:", "5:"}));
    EXPECT_NEAR(input.stick().y, 0.5f, 1e-6f);

    // A script that must be refused and a piece of the message it must give. The first row has a
    // valid line before the broken one, to check that the count reaches 2. In the last, 1e400 is
    // too large for a double, so the line fails as JSON.
    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {
        {"{\"frame\": 1}\nnot json", "bad.jsonl:2: not a JSON object"},
        {"{\"joystick\": [1, 0]}", ":1: each line needs exactly one of"},
        {"{\"frame\": -1}", "\"frame\" must be"},
        {"{\"frame\": 1, \"joystick\": [2, 0]}", "each in -1..1"},
        {"{\"frame\": 1, \"jump\": true}", "unknown key \"jump\""},
        {"{\"frame\": 1, \"touch\": {\"id\": 0, \"phase\": \"tap\", \"x\": 1, \"y\": 1}}",
         "\"phase\" must be"},
        {"{\"frame\": 1, \"touch\": {\"id\": 0, \"phase\": \"down\"}}", "needs \"x\" and \"y\""},
        {"{\"frame\": 1, \"touch\": {\"id\": 5000, \"phase\": \"down\", \"x\": 1, \"y\": 1}}",
         "\"id\" must be"},
        {"{\"time\": 1, \"dt\": 0.1}", "belongs to a frame line"},
        {"{\"seed\": -3}", "\"seed\" must be"},
        {"{\"end\": 4, \"frame\": 1}", "\"end\" must stand alone"},
        {"{\"frame\": 1, \"dt\": 1e400}", "not a JSON object"},
    };
    for (auto& b : bad) {
        std::istringstream in(b.text);
        InputScript s;
        // New for each row, so an earlier message cannot satisfy a later check.
        std::string why;
        EXPECT_FALSE(s.parse(in, "bad.jsonl", why)) << b.text;
        EXPECT_NE(why.find(b.says), std::string::npos) << b.text << " -> " << why;
    }
    InputScript missing;
    EXPECT_FALSE(missing.load("/nonexistent/script.jsonl", err));
    EXPECT_NE(err.find("/nonexistent/script.jsonl"), std::string::npos);
}
