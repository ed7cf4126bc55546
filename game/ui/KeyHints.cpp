/*
 * Draws key captions beside the action buttons and under the stick, and a fading reason after a
 * refused kick. onFrame does the bookkeeping: it remakes the labels when the last used device
 * changes, and notices refusals by comparing PlayerDirection's counter with the last one seen.
 * render then reads those cached strings and the remaining time, and works out positions afresh
 * from the camera and the stick. Both the captions and the reason depend on onHintLevel.
 */
#include "game/ui/KeyHints.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Joystick.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "game/Names.h"
#include "game/flow/LevelNum.h"
#include "game/ui/ScreenDraw.h"

#include <algorithm>
#include <cmath>

namespace game {

void KeyHints::describe(engine::FieldTable<KeyHints>& t) {
    using R = engine::FieldRange;
    // sortingOrder is cast because a pointer to an inherited member has the base class's type,
    // while the table expects one of KeyHints.
    t.field("lastLevel", &KeyHints::lastLevel, R::count(1000), "hints on levels 1 to this")
        .field("textSize", &KeyHints::textSize, R::positive(1), "in short sides of the screen")
        .field("refusalSeconds", &KeyHints::refusalSeconds,
               R::nonNegative(engine::fieldLimits::kSeconds), "real seconds a reason stays")
        .field("player", &KeyHints::player, "found on \"Perso\" when unset")
        .field("sortingOrder", static_cast<int KeyHints::*>(&KeyHints::sortingOrder));
}

std::string KeyHints::label(std::string_view button, engine::InputDevice device,
                            const engine::KeyBindings* bindings) {
    using engine::InputDevice;
    switch (device) {
    case InputDevice::Keyboard:
        return engine::SdlInput::keyLabel(button, bindings);
    case InputDevice::Gamepad:
    case InputDevice::ShapeGamepad:
        return engine::SdlInput::controllerButtonLabel(button, device == InputDevice::ShapeGamepad,
                                                       bindings);
    // Any other device, None included, gets an empty label, which render takes as no hint.
    default:
        return {};
    }
}

std::string KeyHints::steerLabel(engine::InputDevice device) {
    using engine::InputDevice;
    if (device == InputDevice::Keyboard)
        return engine::SdlInput::stickKeysLabel();
    if (device == InputDevice::Gamepad || device == InputDevice::ShapeGamepad)
        return engine::SdlInput::stickPadLabel();
    return {};
}

const std::string& KeyHints::reasonText(KickRefusal why) {
    // Made once, so that drawing them allocates nothing.
    static const std::string none, direction = "HOLD A DIRECTION TO KICK",
                                   upward = "KICK UPWARD FROM THE GROUND",
                                   cooldown = "KICK COOLING DOWN", mana = "NOT ENOUGH MANA";
    // None leaves the switch and yields the empty string, as would a value outside the
    // enumerators. The references stay valid because the strings are static.
    switch (why) {
    case KickRefusal::NoDirection:
        return direction;
    case KickRefusal::UpwardWithoutFooting:
        return upward;
    case KickRefusal::Cooldown:
        return cooldown;
    case KickRefusal::NoMana:
        return mana;
    case KickRefusal::None:
        break;
    }
    return none;
}

bool KeyHints::onHintLevel() const {
    const LevelNum* carrier = LevelNum::instance.get();
    // With lastLevel 3, levels 1, 2 and 3 pass while 0 and 4 do not. A scene without a LevelNum
    // shows no hints.
    return carrier && carrier->Level >= 1 && carrier->Level <= lastLevel;
}

const std::string& KeyHints::refusalShown() const {
    return reasonText(refusalLeft_ > 0 && onHintLevel() ? shownRefusal_ : KickRefusal::None);
}

void KeyHints::refreshLabels(engine::InputDevice device) {
    labelsFor_ = device;
    const engine::Input* input = engine::Input::of(engine());
    const engine::KeyBindings* bindings = input ? input->bindings() : nullptr;
    // The order must match the array in render and the index given to labelShown: 0 is Hit, 1
    // Kick, 2 Shoot.
    const char* buttons[] = {names::Hit, names::Kick, names::Shoot};
    for (int i = 0; i < 3; ++i)
        labels_[i] = label(buttons[i], device, bindings);
    steer_ = steerLabel(device);
}

void KeyHints::onStart() {
    if (!player)
        if (engine::SceneObject* perso = scene().find(names::Perso))
            player = perso->getComponentInChildren<PlayerDirection>(true);
    if (const PlayerDirection* pd = player.get())
        seenRefusals_ = pd->kickRefusals;
}

void KeyHints::onFrame() {
    if (const engine::Input* input = engine::Input::of(engine()))
        if (input->lastDevice() != labelsFor_)
            refreshLabels(input->lastDevice());
    // Real time: a reason read during slow motion or a pause stays as long.
    refusalLeft_ = std::max(refusalLeft_ - time().unscaledDeltaTime, 0.0f);
    const PlayerDirection* pd = player.get();
    // The counter is compared rather than the reason, so a second refusal for the same cause
    // starts the time again. Several between two frames show just the latest reason.
    if (!pd || pd->kickRefusals == seenRefusals_)
        return;
    seenRefusals_ = pd->kickRefusals;
    shownRefusal_ = pd->kickRefusal;
    // Set after this frame's countdown, so a new reason gets its full time.
    refusalLeft_ = refusalSeconds;
}

namespace {

// A caption on a dark plate; `align` 0 puts its left end at `at`, 0.5 its middle, 1 its
// right end, centred on at.y.
void caption(engine::DrawContext& dc, const std::string& text, int px, engine::Vec2 at, float align,
             engine::Color colour) {
    // Measured first, as the plate is built around the texture's size; without a texture neither
    // plate nor text is drawn.
    const engine::TextureInfo t = dc.backend().text(text, px);
    if (!t.id)
        return;
    const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    // At px 20 the padding is 6. Text 10 wide and 24 high would need a plate 22 wide, but gets 30,
    // the plate's height, and so forms a square with the text centred in it.
    const float pad = std::round(px * 0.3f);
    // A single key reads as a key cap: at least as wide as it is high.
    const float plateW = std::max(w + 2 * pad, h + pad);
    const float x0 = at.x - align * plateW, y0 = at.y - (h + pad) / 2;
    // The plate's opacity is scaled by the text's alpha, so both fade together.
    screenDraw::fillRect(dc, {x0, y0}, {x0 + plateW, y0 + h + pad},
                         {0.05f, 0.06f, 0.1f, 0.72f * colour.a});
    screenDraw::textAt(dc, t, x0 + (plateW - w) / 2, y0 + pad / 2, colour);
}

// A screen button's centre and radius in pixels, from its object under the camera.
bool buttonOnScreen(const engine::SceneObject& button, const engine::Camera& cam,
                    engine::Vec2& centre, float& radius) {
    // On false, centre and radius are left unset, so callers must not read them.
    if (!button.activeInHierarchy())
        return false;
    const engine::CameraView v = cam.view();
    // World scale is used, so scaling by parents counts. A scale of 0.4 at 100 pixels per unit
    // gives a radius of 20, and fabs keeps it positive for a mirrored object.
    centre = v.worldToScreen(button.transform().position().xy());
    // The buttons are unit circles scaled by their layout.
    radius = 0.5f * std::fabs(button.transform().lossyScale().x) * v.pixelsPerUnit();
    return true;
}

} // namespace

void KeyHints::render(engine::DrawContext& dc) {
    if (!onHintLevel())
        return;
    const engine::Camera* cam = engine::Camera::main(scene());
    if (!cam)
        return;
    const engine::CameraView& view = dc.view();
    const float shortSide = static_cast<float>(std::min(view.pixelWidth, view.pixelHeight));
    // A short side of 1080 at 0.032 gives 34.56, rounded to 35; a side of 200 would give 6, raised
    // to 8 to stay legible.
    const int px = std::max(static_cast<int>(std::lround(textSize * shortSide)), 8);
    const engine::Color keyColour{1, 0.86f, 0.35f, 1};

    const char* buttons[] = {names::Hit, names::Kick, names::Shoot};
    for (int i = 0; i < 3; ++i) {
        const std::string& key = labels_[i];
        // An empty label skips the search of the scene. A button that is missing or inactive is
        // passed over as well.
        const engine::SceneObject* button = key.empty() ? nullptr : scene().find(buttons[i]);
        engine::Vec2 c;
        float r;
        if (!button || !buttonOnScreen(*button, *cam, c, r))
            continue;
        // On the button's upper left, clear of its label and of the neighbouring buttons.
        const float d = r * 0.82f;
        // Moving 0.82 of the radius along both axes puts the caption's middle about 1.16 radii
        // from the centre, just outside the circle: for a radius of 50, 41 left and 41 up.
        caption(dc, key, px, {c.x - d, c.y + d}, 0.5f, keyColour);
    }

    if (!steer_.empty())
        if (const auto* stick = scene().findObjectOfType<engine::Joystick>();
            stick && stick->visible) {
            const engine::Vec2 c = stick->center();
            // The stick's radius is a fraction of the view's height, unlike the text size, which
            // follows the short side.
            const float r = stick->radius * static_cast<float>(view.pixelHeight);
            // y grows upward here, so subtracting places the caption below the stick. The text is
            // a fifth smaller: 35 becomes 28.
            caption(dc, steer_, px * 4 / 5, {c.x, c.y - r - px}, 0.5f, keyColour);
        }

    if (const std::string& why = refusalShown(); !why.empty())
        if (const engine::SceneObject* kick = scene().find(names::Kick)) {
            engine::Vec2 c;
            float r;
            if (buttonOnScreen(*kick, *cam, c, r)) {
                // Fades over its last third.
                const float a = std::min(1.0f, refusalLeft_ / (refusalSeconds / 3 + 1e-6f));
                // Aligned by its right end, so longer reasons grow leftward, away from the button.
                // With refusalSeconds at 1.6 the alpha stays 1 until about 0.53 seconds remain and
                // is 0.5 at 0.27; the tiny term keeps the divisor above zero when refusalSeconds
                // is 0.
                caption(dc, why, px, {c.x - r - px * 0.5f, c.y}, 1, {1, 0.45f, 0.35f, a});
            }
        }
}

} // namespace game
