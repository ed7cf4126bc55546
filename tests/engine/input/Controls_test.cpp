// The player's control options at the engine's level: key bindings (defaults, swaps, keys
// kept for the menus, the wait for a new key through SDL's events), and the stick as the
// options set it (mode, side, radius, dead zone).
#include "engine/core/Engine.h"
#include "engine/input/ControlOptions.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// An engine with input and a camera showing x -8.9..8.9, y -5..5 on the default 1280 x 720,
// and one object per screen button so that a press tells which button it was by where its
// touch begins.
struct Fixture {
    Engine engine;
    Input input{engine};
    Fixture() {
        SceneObject& c = engine.scene().createObject("Main Camera");
        c.transform().setPosition(Vec3{0, 0, -10});
        c.addComponent<Camera>().orthographicSize = 5;
        for (int a = 0; a < KeyBindings::kActionCount; ++a)
            engine.scene()
                .createObject(KeyBindings::actionName(a))
                .transform()
                .setPosition(Vec3{static_cast<float>(a * 2 - 3), 0, 0});
    }
    void frame() { engine.runFrame(1 / 60.0f); }
    // The buttons pressed this frame, by name.
    std::string pressed() const {
        std::string s;
        for (const Touch& t : input.touches())
            if (t.phase == TouchPhase::Began && t.fingerId >= Input::kPressFingerBase) {
                // 72 pixels a unit, the first button at x -3 (424 px), one every 2 units.
                int a = static_cast<int>(std::lround((t.position.x - 424) / 144));
                s += std::string(KeyBindings::actionName(a)) + " ";
            }
        return s;
    }
};

SDL_Event keyDown(int scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    return e;
}

SDL_Event padDown(int button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

} // namespace

TEST(KeyBindings, DefaultsSwapsAndTheKeysTheMenusKeep) {
    KeyBindings b;
    EXPECT_TRUE(b.isDefault());
    EXPECT_EQ(b.key(KeyBindings::Hit), SDL_SCANCODE_J);
    EXPECT_EQ(b.pad(KeyBindings::Pause), SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(KeyBindings::actionNamed("Shoot"), KeyBindings::Shoot);
    EXPECT_FALSE(KeyBindings::actionNamed("Jump"));

    // A key taken by another action swaps with it: nothing is left unbound or doubled.
    EXPECT_TRUE(b.setKey(KeyBindings::Hit, SDL_SCANCODE_K));
    EXPECT_EQ(b.key(KeyBindings::Hit), SDL_SCANCODE_K);
    EXPECT_EQ(b.key(KeyBindings::Kick), SDL_SCANCODE_J);
    EXPECT_EQ(b.actionForKey(SDL_SCANCODE_J), KeyBindings::Kick);
    EXPECT_TRUE(b.setPad(KeyBindings::Shoot, SDL_CONTROLLER_BUTTON_Y));
    EXPECT_EQ(b.actionForPad(SDL_CONTROLLER_BUTTON_Y), KeyBindings::Shoot);
    EXPECT_FALSE(b.actionForPad(SDL_CONTROLLER_BUTTON_X));

    // Walking, choosing and the window's keys are never taken.
    for (int kept : {SDL_SCANCODE_LEFT, SDL_SCANCODE_W, SDL_SCANCODE_RETURN, SDL_SCANCODE_F11,
                     SDL_SCANCODE_UNKNOWN, SDL_NUM_SCANCODES})
        EXPECT_FALSE(b.setKey(KeyBindings::Shoot, kept)) << kept;
    EXPECT_FALSE(b.setPad(KeyBindings::Hit, SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_FALSE(b.setPad(KeyBindings::Hit, SDL_CONTROLLER_BUTTON_MAX));
    EXPECT_EQ(b.key(KeyBindings::Shoot), SDL_SCANCODE_L);

    // Read back all at once: refused whole when two actions share a key.
    KeyBindings::Slots keys{SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P};
    KeyBindings::Slots pads{0, 1, 2, 6};
    EXPECT_TRUE(b.setAll(keys, pads));
    EXPECT_EQ(b.key(KeyBindings::Pause), SDL_SCANCODE_P);
    KeyBindings::Slots doubled{SDL_SCANCODE_U, SDL_SCANCODE_U, SDL_SCANCODE_O, SDL_SCANCODE_P};
    EXPECT_FALSE(b.setAll(doubled, pads));
    EXPECT_EQ(b.key(KeyBindings::Kick), SDL_SCANCODE_I);

    b.reset();
    EXPECT_TRUE(b.isDefault());
    EXPECT_EQ(KeyBindings::keyName(SDL_SCANCODE_ESCAPE), "Escape");
    EXPECT_EQ(KeyBindings::padName(SDL_CONTROLLER_BUTTON_START), "Start");
}

TEST(KeyBindings, ARebindTakesTheNextKeyThroughSdlAndThePressesFollowIt) {
    Fixture f;
    KeyBindings b;
    int changes = 0;
    b.onChanged = [&] { ++changes; };
    f.input.setBindings(&b);
    SdlInput sdl(nullptr, {});

    b.beginRebind(KeyBindings::Kick, KeyBindings::Device::Keyboard);
    // An arrow still walks the page and is not taken; P is, and presses nothing.
    sdl.handle(f.input, keyDown(SDL_SCANCODE_DOWN));
    EXPECT_TRUE(b.rebinding());
    sdl.handle(f.input, keyDown(SDL_SCANCODE_P));
    f.frame();
    EXPECT_FALSE(b.rebinding());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.pressed(), "");
    EXPECT_EQ(b.key(KeyBindings::Kick), SDL_SCANCODE_P);

    f.frame();
    sdl.handle(f.input, keyDown(SDL_SCANCODE_P));
    sdl.handle(f.input, keyDown(SDL_SCANCODE_K)); // no longer bound
    f.frame();
    EXPECT_EQ(f.pressed(), "Kick ");

    // A gamepad wait ignores keys, and takes the next button.
    b.beginRebind(KeyBindings::Hit, KeyBindings::Device::Gamepad);
    sdl.handle(f.input, keyDown(SDL_SCANCODE_J));
    sdl.handle(f.input, padDown(SDL_CONTROLLER_BUTTON_Y));
    f.frame();
    EXPECT_EQ(f.pressed(), "Hit "); // the key J, still Hit's
    EXPECT_EQ(b.pad(KeyBindings::Hit), SDL_CONTROLLER_BUTTON_Y);
    f.frame();
    sdl.handle(f.input, padDown(SDL_CONTROLLER_BUTTON_Y));
    sdl.handle(f.input, padDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)); // shoots, as ever
    f.frame();
    EXPECT_EQ(f.pressed(), "Hit Shoot ");
    EXPECT_EQ(changes, 2);
    f.input.setBindings(nullptr);
}

TEST(ControlOptions, TheStickFollowsModeSideSizeAndDeadZone) {
    const StickDesign design{true, 0.5f, {0.15f, 0.25f}, 0.12f};
    struct Case {
        ControlOptions o;
        bool floating, right;
        Vec2 center;
        float radius, deadZone;
    } cases[] = {
        {{}, true, false, {0.15f, 0.25f}, 0.12f, 0.15f},
        {{false, 150, 5, false, 100, false}, false, false, {0.15f, 0.25f}, 0.18f, 0.05f},
        {{true, 75, 35, true, 100, false}, true, true, {0.85f, 0.25f}, 0.09f, 0.35f},
        {{false, 125, 20, true, 100, false}, false, true, {0.85f, 0.25f}, 0.15f, 0.2f},
    };
    for (const Case& c : cases) {
        Joystick j;
        applyStick(j, design, c.o);
        EXPECT_EQ(j.floating, c.floating);
        EXPECT_EQ(j.rightSide, c.right);
        EXPECT_NEAR(j.fixedCenter.x, c.center.x, 1e-6f);
        EXPECT_NEAR(j.fixedCenter.y, c.center.y, 1e-6f);
        EXPECT_NEAR(j.radius, c.radius, 1e-6f);
        EXPECT_NEAR(j.deadZone, c.deadZone, 1e-6f);
    }
    EXPECT_EQ(ControlOptions{}.shakeScale(), 1.0f);
    ControlOptions calm;
    calm.reducedShake = true;
    EXPECT_EQ(calm.shakeScale(), ControlOptions::kReducedShake);
    // Each option's steps come round again, and the defaults are among them.
    EXPECT_EQ(ControlOptions::kStickSize.next(150), 75);
    EXPECT_TRUE(ControlOptions::kStickSize.holds(ControlOptions{}.stickSize));
    EXPECT_TRUE(ControlOptions::kDeadZone.holds(ControlOptions{}.deadZone));
    EXPECT_TRUE(ControlOptions::kButtonSize.holds(ControlOptions{}.buttonSize));
    EXPECT_FALSE(ControlOptions::kDeadZone.holds(12));
}

TEST(ControlOptions, DeadZoneTable) {
    // Finger offsets along x in fractions of the radius, for each dead zone of the page.
    struct Case {
        int deadZone;
        float offset, value;
    } cases[] = {{5, 0.04f, 0},      {5, 0.10f, 0.0526f}, {5, 1.0f, 1},  {15, 0.14f, 0},
                 {15, 0.15f, 0},     {15, 0.575f, 0.5f},  {15, 2.0f, 1}, {35, 0.30f, 0},
                 {35, 0.675f, 0.5f}, {35, 0.99f, 0.9846f}};
    for (const Case& c : cases) {
        ControlOptions o;
        o.deadZone = c.deadZone;
        Joystick j;
        applyStick(j, StickDesign{}, o);
        const float r = 100;
        EXPECT_NEAR(Joystick::valueFor({c.offset * r, 0}, r, j.deadZone).x, c.value, 1e-3f)
            << "dead zone " << c.deadZone << "%, offset " << c.offset;
    }
}

TEST(ControlOptions, ALeftHandedFloatingStickListensToTheRightOfTheScreen) {
    Fixture f;
    auto& stick = f.engine.scene().createObject("Stick").addComponent<Joystick>();
    ControlOptions o;
    o.leftHanded = true;
    applyStick(stick, StickDesign::of(stick), o);
    f.input.fingerDown(0, {200, 200}); // the left side: the buttons' now
    f.frame();
    EXPECT_FALSE(stick.held());
    f.input.fingerDown(1, {1000, 200});
    f.frame();
    ASSERT_TRUE(stick.held());
    EXPECT_EQ(stick.center(), (Vec2{1000, 200}));
    f.input.fingerMove(1, {1000 + 86.4f, 200}); // the full radius: 0.12 of 720
    f.frame();
    EXPECT_NEAR(stick.value().x, 1, 1e-3f);
    f.input.fingerUp(1, {1086, 200});
    f.frame();
    f.frame();
    // Released, the stick's idle place is mirrored too.
    EXPECT_NEAR(stick.center().x, 1280 * 0.85f, 1e-3f);
}
