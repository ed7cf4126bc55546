// The controls page and what it changes, on the real menu and play scenes: each option
// steps and is stored in its own file (a damaged one reads as the defaults and is kept
// aside); the play screen mirrors for a left-handed player at every screen shape; the
// camera's shake is scaled down on request.
#include "MenuScene.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "game/ui/ControlSettings.h"
#include "game/ui/HudLayout.h"
#include "game/view/Cam.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace engine;
using game::ControlSettings;
namespace fs = std::filesystem;

namespace {

const std::string P = "Main Camera/ControlsPage/";

std::string labelOf(ui_test::MenuScene& m, const std::string& button) {
    SceneObject* label = m.object(P + button + "/Label");
    auto* text = label ? label->getComponent<TextMesh>() : nullptr;
    return text ? text->text : "(no label)";
}

void openControls(ui_test::MenuScene& m) {
    m.start();
    m.frames(2);
    m.press("Settings");
    m.press("Controls");
    ASSERT_TRUE(m.active("Main Camera/ControlsPage"));
}

} // namespace

TEST(ControlsPage, EachButtonStepsItsOptionSaysSoAndIsStoredApart) {
    ui_test::MenuScene m;
    auto controls = std::make_unique<ControlSettings>(m.f.engine, m.f.dir.path());
    openControls(m);
    EXPECT_FALSE(m.active("Main Camera/Stage")) << "the preview makes room";
    struct Step {
        const char* button;
        const char* says;
    } steps[] = {
        {"Stick Mode", "STICK: FIXED"},     {"Stick Size", "STICK SIZE: 125%"},
        {"Stick Size", "STICK SIZE: 150%"}, {"Stick Size", "STICK SIZE: 75%"},
        {"Dead Zone", "DEAD ZONE: 20%"},    {"Left Handed", "LEFT-HANDED: ON"},
        {"Button Size", "BUTTONS: 120%"},   {"Camera Shake", "CAMERA SHAKE: LOW"},
        {"Key Shoot", "PRESS A KEY"},       {"Gamepad Kick", "PRESS A BUTTON"},
        {"Gamepad Kick", "KICK: B"}, // a second touch gives the wait up
    };
    for (const Step& s : steps) {
        m.press(s.button);
        EXPECT_EQ(labelOf(m, s.button), s.says) << s.button;
    }
    const ControlOptions o = controls->options();
    EXPECT_FALSE(o.floatingStick);
    EXPECT_EQ(o.stickSize, 75);
    EXPECT_EQ(o.deadZone, 20);
    EXPECT_TRUE(o.leftHanded);
    EXPECT_EQ(o.buttonSize, 120);
    EXPECT_TRUE(o.reducedShake);
    // The key arrives through the input while the page waits.
    m.press("Key Shoot");
    EXPECT_TRUE(controls->bindings().offerKey(SDL_SCANCODE_O));
    m.frames(1);
    EXPECT_EQ(labelOf(m, "Key Shoot"), "SHOOT: O");

    // Apart from the game's three settings, and read back by the next run.
    EXPECT_FALSE(m.f.store->hasKey("stick.size"));
    controls.reset();
    {
        ControlSettings again(m.f.engine, m.f.dir.path());
        EXPECT_EQ(again.options(), o);
        EXPECT_EQ(again.bindings().key(KeyBindings::Shoot), SDL_SCANCODE_O);
    }
    controls = std::make_unique<ControlSettings>(m.f.engine, m.f.dir.path());
    m.press("Reset Controls");
    EXPECT_EQ(controls->options(), ControlOptions{});
    EXPECT_TRUE(controls->bindings().isDefault());
    EXPECT_EQ(labelOf(m, "Key Shoot"), "SHOOT: L");
    // Leaving the page puts the preview back and ends any wait.
    m.press("Key Hit");
    m.press("Return");
    EXPECT_TRUE(m.active("Main Camera/Stage"));
    EXPECT_FALSE(controls->bindings().rebinding());
}

TEST(ControlsPage, ADamagedOrHandEditedFileReadsAsTheDefaultsAndIsKeptAside) {
    flow_test::TempDir dir;
    Engine engine;
    const fs::path file = dir.path() / ControlSettings::kFileName;
    {
        ControlSettings c(engine, dir.path());
        ControlOptions o;
        o.leftHanded = true;
        o.deadZone = 30;
        c.setOptions(o);
        c.bindings().setKey(KeyBindings::Hit, SDL_SCANCODE_U);
    }
    std::string good;
    {
        std::ifstream in(file);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(good.find("layout.lefthanded=1"), std::string::npos) << good;
    ASSERT_NE(good.find("key.Hit=" + std::to_string(SDL_SCANCODE_U)), std::string::npos);

    // One byte changed: the checksum no longer holds.
    std::string damaged = good;
    damaged[damaged.find("deadzone=30") + 9] = '9';
    std::ofstream(file, std::ios::trunc) << damaged;
    flow_test::CapturedLog log;
    {
        ControlSettings c(engine, dir.path());
        EXPECT_EQ(c.options(), ControlOptions{});
        EXPECT_TRUE(c.bindings().isDefault());
        ASSERT_FALSE(c.store().damagedCopy().empty());
        std::ifstream kept(c.store().damagedCopy());
        std::string aside(std::istreambuf_iterator<char>(kept), {});
        EXPECT_EQ(aside, damaged) << "kept aside as it was found";
        EXPECT_FALSE(fs::exists(file)) << "not yet rewritten: nothing was changed";
    }
    EXPECT_FALSE(fs::exists(dir.path() / "settings.txt")) << "the game's settings untouched";

    // A sound file with values no step of the page gives, or two actions on one key.
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"stick.size=90", "\"stick.size\" = 90 is not one of its steps"},
        {"layout.lefthanded=2", "\"layout.lefthanded\" = 2 is not 0 or 1"},
        {"key.Kick=13", "the key bindings share a key"}, // J's scancode, Hit's default
        {"key.Pause=40", "the key bindings share a key or name one that cannot be bound"},
    };
    for (const Case& k : cases) {
        fs::remove(file);
        {
            SettingsStore raw(dir.path(), ControlSettings::kFileName);
            std::string line = k.line;
            const auto eq = line.find('=');
            raw.setInt(line.substr(0, eq), std::stoi(line.substr(eq + 1)));
        }
        log.lines.clear();
        ControlSettings c(engine, dir.path());
        EXPECT_EQ(c.options(), ControlOptions{}) << k.line;
        EXPECT_TRUE(c.bindings().isDefault()) << k.line;
        EXPECT_TRUE(log.has(k.says)) << k.line;
    }
}

// The play screen of level 1 for a right- and a left-handed player: the stick and the
// three action buttons trade sides, exactly mirrored, at every shape from 4:3 to 21:9, and
// stay on the screen and clear of each other.
TEST(ControlLayout, TheLeftHandedLayoutMirrorsAtEveryAspect) {
    struct Screen {
        int w, h;
    } screens[] = {{800, 600}, {1440, 960}, {1280, 800}, {1280, 720}, {1440, 720}, {2560, 1080}};
    const char* buttons[] = {"Hit", "Kick", "Shoot"};
    for (const Screen& s : screens) {
        struct Placed {
            Vec2 at[3];
            float radius[3];
            bool shown[3];
            Vec2 anchor[3];
            Vec2 stick;
            float stickRadius;
        } placed[2];
        for (int left = 0; left < 2; ++left) {
            ui_test::MenuScene m;
            m.backend.resize(s.w, s.h);
            ControlSettings controls(m.f.engine, m.f.dir.path());
            ControlOptions o;
            o.leftHanded = left == 1;
            o.floatingStick = false;
            o.buttonSize = 120;
            controls.setOptions(o);
            m.start();
            m.frames(2);
            m.playLevel(1);
            m.frames(10);
            ASSERT_EQ(m.f.engine.activeScene(), 1);
            Camera* cam = Camera::main(m.scene());
            ASSERT_NE(cam, nullptr);
            Placed& p = placed[left];
            for (int i = 0; i < 3; ++i) {
                SceneObject* b = m.object(std::string("Main Camera/HUD/") + buttons[i]);
                ASSERT_NE(b, nullptr);
                // A hidden button (Shoot, without a gun) is placed once it shows.
                p.shown[i] = b->activeInHierarchy();
                p.anchor[i] = b->getComponent<game::HudLayout>()->anchor;
                p.at[i] = cam->worldToScreenPoint(b->transform().position()).xy();
                // The buttons are circles of diameter one local unit.
                const CameraView v = cam->view();
                const float pixelsPerUnit = static_cast<float>(s.h) / (2 * v.halfHeight);
                p.radius[i] = b->transform().localScale().x * 0.5f * pixelsPerUnit;
            }
            auto* stick = m.scene().findObjectOfType<Joystick>();
            ASSERT_NE(stick, nullptr);
            p.stick = stick->center();
            p.stickRadius = stick->radius * static_cast<float>(s.h);
        }
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        int checked = 0;
        EXPECT_LT(placed[0].stick.x, w / 2) << at;
        EXPECT_GT(placed[1].stick.x, w / 2) << at;
        EXPECT_NEAR(placed[1].stick.x, w - placed[0].stick.x, 1.0f) << at;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(placed[1].anchor[i].x, 1 - placed[0].anchor[i].x, 1e-6f) << buttons[i];
            if (!placed[0].shown[i] || !placed[1].shown[i])
                continue;
            ++checked;
            const Vec2 r = placed[0].at[i], l = placed[1].at[i];
            EXPECT_GT(r.x, w / 2) << at << " " << buttons[i];
            EXPECT_LT(l.x, w / 2) << at << " " << buttons[i];
            EXPECT_NEAR(l.x, w - r.x, 1.0f) << at << " " << buttons[i];
            EXPECT_NEAR(l.y, r.y, 1.0f) << at << " " << buttons[i];
            const float rad = placed[1].radius[i];
            EXPECT_GE(l.x - rad, 0) << at << " " << buttons[i];
            EXPECT_LE(l.y + rad, h) << at << " " << buttons[i];
            EXPECT_GE(l.y - rad, 0) << at << " " << buttons[i];
            const float apart = std::hypot(l.x - placed[1].stick.x, l.y - placed[1].stick.y);
            EXPECT_GT(apart, rad + placed[1].stickRadius) << at << " " << buttons[i];
            for (int j = 0; j < i; ++j) {
                if (!placed[1].shown[j])
                    continue;
                EXPECT_GT(std::hypot(l.x - placed[1].at[j].x, l.y - placed[1].at[j].y),
                          rad + placed[1].radius[j])
                    << at << " " << buttons[i] << " and " << buttons[j];
            }
        }
        EXPECT_GE(checked, 2) << at << ": Hit and Kick show from the start";
    }
}

TEST(ControlLayout, AReducedShakeMovesTheCameraLessAndThePausedGameHidesTheStick) {
    Vec2 shook[2];
    for (int reduced = 0; reduced < 2; ++reduced) {
        ui_test::MenuScene m;
        ControlSettings controls(m.f.engine, m.f.dir.path());
        ControlOptions o;
        o.reducedShake = reduced == 1;
        controls.setOptions(o);
        m.start();
        m.frames(2);
        m.playLevel(1);
        m.frames(10);
        game::Cam* cam = m.scene().find("Main Camera")->getComponent<game::Cam>();
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->shakeScale, reduced ? ControlOptions::kReducedShake : 1.0f);
        cam->shake(10, 40);
        m.frames(1);
        shook[reduced] = cam->Check;
        // The stick draws over the panels, so it leaves while the game stands still.
        auto* stick = m.scene().findObjectOfType<Joystick>();
        ASSERT_NE(stick, nullptr);
        EXPECT_TRUE(stick->visible);
        m.press("Pause");
        EXPECT_FALSE(stick->visible);
        m.press("Pause");
        EXPECT_TRUE(stick->visible);
    }
    // Same seed, same frames: the same draws, scaled.
    ASSERT_GT(std::fabs(shook[0].x) + std::fabs(shook[0].y), 0.1f);
    EXPECT_NEAR(shook[1].x, shook[0].x * ControlOptions::kReducedShake, 1e-3f);
    EXPECT_NEAR(shook[1].y, shook[0].y * ControlOptions::kReducedShake, 1e-3f);
}
