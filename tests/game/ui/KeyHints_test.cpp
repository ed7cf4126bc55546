// The hints of the first levels: the labels are the keys and buttons the bindings really
// press, they follow the kind of device used last (keys, a controller, a finger, a script
// line), and a refused kick says why for a while, on the hint levels only.
#include "Sandbox.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/LevelNum.h"
#include "game/ui/KeyHints.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace engine;
using game::KeyHints;
using game::KickRefusal;

namespace {

// Puts a level carrier into the scene and hands back the component itself, so that a test can
// change the level later while the hints are running.
game::LevelNum& playLevel(Scene& scene, int level) {
    auto& carrier = scene.createObject("LEVLE PERMA DATA").addComponent<game::LevelNum>();
    carrier.Level = level;
    return carrier;
}

} // namespace

TEST(KeyHints, LabelsAreWhatTheBindingsPress) {
    struct Row {
        const char* button;
        InputDevice device;
        const char* label;
    } rows[] = {
        {"Hit", InputDevice::Keyboard, "J"},
        {"Kick", InputDevice::Keyboard, "K"},
        {"Shoot", InputDevice::Keyboard, "L"},
        {"Hit", InputDevice::Gamepad, "A"},
        {"Kick", InputDevice::Gamepad, "B"},
        {"Shoot", InputDevice::Gamepad, "X"}, // before the right shoulder, which shoots too
        {"Kick", InputDevice::ShapeGamepad, "Circle"},
        {"Shoot", InputDevice::ShapeGamepad, "Square"},
        {"Kick", InputDevice::Touch, ""}, // the screen buttons are the hint
        {"Kick", InputDevice::None, ""},  // nothing used yet
        {"Jump", InputDevice::Keyboard, ""},
    };
    for (const Row& r : rows) {
        const std::string label = KeyHints::label(r.button, r.device);
        EXPECT_EQ(label, r.label) << r.button << " " << inputDeviceName(r.device);
        // The key named is the one the keyboard mapping binds to the button.
        if (r.device == InputDevice::Keyboard && !label.empty()) {
            // The check runs the other way round from the table: "J" is turned into a scancode by
            // SDL's own key names, and the mapping must lead that scancode back to "Hit". Rows
            // with an empty label, such as "Jump", name no key and are left out.
            EXPECT_STREQ(SdlInput::buttonForKey(SDL_GetScancodeFromName(label.c_str())), r.button);
        }
    }
}

TEST(KeyHints, FollowTheDeviceUsedLast) {
    Engine engine;
    Input input(engine);
    SdlInput sdl(nullptr, {});
    std::vector<std::string> recorded;
    // Only frames that carry a device are noted, so the list compared at the end also shows how
    // often a device was reported, not just which ones.
    input.setRecorder([&](const FrameInput& f) {
        if (f.device)
            recorded.push_back(inputDeviceName(*f.device));
    });
    engine.scene().createObject("Main Camera").addComponent<Camera>();
    playLevel(engine.scene(), 1);
    KeyHints& hints = engine.scene().createObject("Key Hints").addComponent<KeyHints>();
    auto frame = [&] { engine.runFrame(1 / 60.0f); };
    frame();
    EXPECT_EQ(input.lastDevice(), InputDevice::None);
    EXPECT_EQ(hints.labelShown(1), "");

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_D; // steering counts as using the keyboard
    sdl.handle(input, e);
    // Two frames pass between each event and its checks, so the label need not change in the very
    // frame that takes the event in. The script further down counts on these frames too.
    frame();
    frame();
    EXPECT_EQ(input.lastDevice(), InputDevice::Keyboard);
    EXPECT_EQ(hints.labelShown(0), "J");
    EXPECT_EQ(hints.labelShown(1), "K");
    EXPECT_EQ(KeyHints::steerLabel(input.lastDevice()), "WASD / ARROWS");

    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    sdl.handle(input, pad);
    frame();
    frame();
    EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad);
    EXPECT_EQ(hints.labelShown(1), "B");

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so 0.5 in both is its middle.
    finger.tfinger.x = finger.tfinger.y = 0.5f;
    sdl.handle(input, finger);
    frame();
    frame();
    EXPECT_EQ(input.lastDevice(), InputDevice::Touch);
    EXPECT_EQ(hints.labelShown(1), "");

    // A script (or a recording) names the device; a press alone names none.
    InputScript script;
    // Seven frames have run by now: one at the start and two after each of the three events.
    // Counted from 0, the next is frame 7, so the four frames below cover both script lines. An
    // extra frame() above would shift the script's frames against the run.
    std::istringstream lines("{\"frame\": 7, \"device\": \"shape-gamepad\"}\n"
                             "{\"frame\": 8, \"press\": \"Kick\"}\n");
    std::string error;
    ASSERT_TRUE(script.parse(lines, "devices.jsonl", error)) << error;
    input.addSource(script);
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(input.lastDevice(), InputDevice::ShapeGamepad);
    EXPECT_EQ(hints.labelShown(1), "Circle");
    // Four entries for four changes: the scripted "Kick" of frame 8 adds no fifth one, and the
    // frames between the events repeat none.
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"keyboard", "gamepad", "touch", "shape-gamepad"}));

    std::istringstream bad("{\"frame\": 1, \"device\": \"joystick\"}\n");
    EXPECT_FALSE(script.parse(bad, "bad.jsonl", error));
    EXPECT_NE(error.find("bad.jsonl:1: \"device\" must be"), std::string::npos) << error;
}

// One row of the table: the fighter's state just before the kick button is touched, and the reason
// expected for it. None stands for a kick that is accepted.
struct RefusalCase {
    const char* what;
    KickRefusal why;
    float mana;
    bool footing;
    Vec2 direction;
    int cooldown;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's text for a failing case
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

// The members are initialised in the order they are declared, so the sandbox has to stay first:
// the three references below point into its scene.
class KickRefusals : public ::testing::TestWithParam<RefusalCase> {
protected:
    testing_support::Sandbox sb;
    game::PlayerDirection& pd = *sb.object("Perso/bout").getComponent<game::PlayerDirection>();
    game::LevelNum& level = playLevel(sb.scene(), 2);
    KeyHints& hints = sb.scene().createObject("Key Hints").addComponent<KeyHints>();

    void SetUp() override { sb.run(40); } // standing, buttons laid out
    // Hands the button's place on the screen straight to checkTouch, without going through Input.
    // The place is worked out anew for each tap from the main camera.
    void tapKick() {
        const Camera* cam = Camera::main(sb.scene());
        pd.checkTouch(cam->worldToScreenPoint(sb.scene().find("Kick")->transform().position()));
    }
};

TEST_P(KickRefusals, SayWhyForAWhile) {
    const RefusalCase& c = GetParam();
    pd.ManaPoint = c.mana;
    pd.control = c.footing;
    pd.direction = pd.direction2 = c.direction;
    pd.CooldownKick = c.cooldown;
    // The counter is compared with its value before the tap, so refusals counted while the sandbox
    // settled would not matter.
    const int before = pd.kickRefusals;
    tapKick();
    EXPECT_EQ(pd.kickRefusals, before + (c.why == KickRefusal::None ? 0 : 1)) << c.what;
    sb.run(1);
    EXPECT_EQ(hints.refusalShown(), KeyHints::reasonText(c.why)) << c.what;
    if (c.why == KickRefusal::None)
        return;
    EXPECT_EQ(pd.kickRefusal, c.why);
    // With steps of 0.02 s and N steps in refusalSeconds, one step has run already, so this stops
    // at N - 4 and the run of 10 below ends at N + 6. For 2 s that would be steps 96 and 106, on
    // either side of 100.
    sb.run(static_cast<int>(hints.refusalSeconds / 0.02f) - 5);
    EXPECT_FALSE(hints.refusalShown().empty()) << "still there a moment later";
    sb.run(10);
    EXPECT_TRUE(hints.refusalShown().empty()) << "gone after its time";
    // The state is written again because the steps since the first tap may have changed it; the
    // second tap must meet the same reason as the first.
    pd.CooldownKick = 0, pd.ManaPoint = c.mana, pd.control = c.footing;
    pd.direction = pd.direction2 = c.direction;
    pd.CooldownKick = c.cooldown;
    tapKick();
    sb.run(1);
    EXPECT_FALSE(hints.refusalShown().empty()) << "the same refusal again shows again";
    // No step runs between the new level and the check, so the text has to vanish on the level
    // alone, while the refusal's own time is still running.
    level.Level = 4;
    EXPECT_TRUE(hints.refusalShown().empty()) << "past the hint levels";
}

const Vec2 kRight{1, 0}, kUp{0, 1};

// Two rows pin down edges: mana of exactly 1 is refused, so a kick needs more than 1, and with a
// cooldown of 12 and mana of 0.5 both reasons hold but the cooldown is reported. The cases are
// named by index, "case0" onwards, because GoogleTest allows no spaces in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, KickRefusals,
    ::testing::Values(
        RefusalCase{"stick released", KickRefusal::NoDirection, 3, true, {}, 0},
        RefusalCase{"upward in the air", KickRefusal::UpwardWithoutFooting, 3, false, kUp, 0},
        RefusalCase{"cooling down", KickRefusal::Cooldown, 3, true, kRight, 12},
        RefusalCase{"mana exactly 1", KickRefusal::NoMana, 1, true, kRight, 0},
        RefusalCase{"cooling down and no mana: the cooldown is said", KickRefusal::Cooldown, 0.5f,
                    true, kRight, 12},
        RefusalCase{"a kick that starts says nothing", KickRefusal::None, 3, true, kRight, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
