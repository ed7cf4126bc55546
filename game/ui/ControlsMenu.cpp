/*
 * Turns touches on the objects below this one into changes of ControlSettings, and shows the
 * resulting state as label text. For an option, checkTouch copies the current options, changes one
 * value and hands the copy to setOptions; for a binding it starts or cancels a wait in the shared
 * KeyBindings, which the input finishes when a key arrives. Labels are derived afresh from the
 * settings, so the page keeps no state of its own that could drift. Without a ControlSettings
 * subsystem, touches do nothing and the labels show the defaults.
 */
#include "game/ui/ControlsMenu.h"

#include "engine/input/Input.h"
#include "engine/render/TextMesh.h"
#include "game/BeganTouches.h"
#include "game/ui/ControlSettings.h"
#include "game/ui/TouchedButton.h"

#include <cctype>

namespace game {

namespace {
using engine::ControlOptions;
using engine::KeyBindings;

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string percent(int v) {
    return std::to_string(v) + "%";
}

// "Key Hit" -> Hit on the keyboard, "Gamepad Kick" -> Kick on the gamepad.
bool bindingButton(const std::string& name, KeyBindings::Action& a, KeyBindings::Device& d) {
    // For "Key Hit" the four characters of "Key " are cut off and "Hit" is looked up. A name with
    // a known prefix but no such action returns false, and a and d are then left unset.
    for (auto [prefix, device] :
         {std::pair{std::string(ControlsMenu::kKeyPrefix), KeyBindings::Device::Keyboard},
          std::pair{std::string(ControlsMenu::kPadPrefix), KeyBindings::Device::Gamepad}})
        if (name.starts_with(prefix))
            if (auto act = KeyBindings::actionNamed(name.substr(prefix.size()))) {
                a = *act;
                d = device;
                return true;
            }
    return false;
}
} // namespace

void ControlsMenu::describe(engine::FieldTable<ControlsMenu>& t) {
    t.field("Preview", &ControlsMenu::Preview, "hidden while the page shows");
}

ControlSettings* ControlsMenu::settings() const {
    // The const_cast lets the const labelOf reach the engine. The result is null when no
    // ControlSettings has joined it, so callers must test it.
    return ControlSettings::of(const_cast<ControlsMenu*>(this)->engine());
}

void ControlsMenu::onEnable() {
    if (Preview)
        Preview->setActive(false);
    refreshLabels();
}

void ControlsMenu::onDisable() {
    if (Preview)
        Preview->setActive(true);
    // A wait left running would let a key pressed after the page has closed become the new
    // binding.
    if (ControlSettings* s = settings())
        s->bindings().cancelRebind();
}

void ControlsMenu::onFrame() {
    if (const engine::Input* input = engine::Input::of(engine()))
        forEachBeganTouch(*input, [this](engine::Vec3 at) { checkTouch(at); });
    // A wait can end outside the page (the key arrives through the input), so the labels
    // follow every frame; a text is written only when it changes.
    refreshLabels();
}

std::string ControlsMenu::labelOf(const std::string& name) const {
    const ControlSettings* s = settings();
    const ControlOptions o = s ? s->options() : ControlOptions{};
    if (name == kStickMode)
        return o.floatingStick ? "STICK: FLOATING" : "STICK: FIXED";
    if (name == kStickSize)
        return "STICK SIZE: " + percent(o.stickSize);
    if (name == kDeadZone)
        return "DEAD ZONE: " + percent(o.deadZone);
    if (name == kHanded)
        return o.leftHanded ? "LEFT-HANDED: ON" : "LEFT-HANDED: OFF";
    if (name == kButtonSize)
        return "BUTTONS: " + percent(o.buttonSize);
    if (name == kShake)
        return o.reducedShake ? "CAMERA SHAKE: LOW" : "CAMERA SHAKE: FULL";
    if (name == kReset)
        return "RESET CONTROLS";
    KeyBindings::Action a;
    KeyBindings::Device d;
    // Any other name gives an empty string, which refreshLabels takes as a label to leave alone.
    if (!bindingButton(name, a, d))
        return {};
    const KeyBindings defaults;
    // Both branches are const lvalues, so this refers to the live bindings without copying them;
    // defaults must outlive b, hence the named local.
    const KeyBindings& b = s ? s->bindings() : defaults;
    std::string action = upper(KeyBindings::actionName(a)) + ": ";
    const bool keyboard = d == KeyBindings::Device::Keyboard;
    // The row tells the action; the whole width goes to the request.
    if (b.rebinding(a, d))
        return keyboard ? "PRESS A KEY" : "PRESS A BUTTON";
    return action +
           upper(keyboard ? KeyBindings::keyName(b.key(a)) : KeyBindings::padName(b.pad(a)));
}

void ControlsMenu::refreshLabels() {
    // The button's own name picks the text, and its child called "Label" receives it. Objects
    // without such a child are passed over.
    object().forEachInHierarchy([this](engine::SceneObject& o) {
        engine::SceneObject* label = o.child("Label");
        if (!label)
            return;
        auto* text = label->getComponent<engine::TextMesh>();
        std::string want = labelOf(o.name());
        if (text && !want.empty() && text->text != want)
            text->text = want;
    });
}

void ControlsMenu::checkTouch(engine::Vec3 position) {
    engine::SceneObject* hit = touchedObject(engine(), position);
    ControlSettings* s = settings();
    bool mine = false;
    // Walks from the touched object up through its parents to see whether it belongs to this page.
    // A touch elsewhere returns before cancelRebind, so it does not end a wait.
    for (engine::SceneObject* o = hit; o && !mine; o = o->parent())
        mine = o == &object();
    if (!mine || !s)
        return;
    // The name is that of the object actually hit, not of a parent, so the touchable object itself
    // must carry the button's name.
    const std::string& name = hit->name();
    KeyBindings& b = s->bindings();
    ControlOptions o = s->options();
    KeyBindings::Action a;
    KeyBindings::Device d;
    if (bindingButton(name, a, d)) {
        // A second touch on the waiting button gives up the wait.
        if (b.rebinding(a, d))
            b.cancelRebind();
        else
            b.beginRebind(a, d);
        refreshLabels();
        return;
    }
    // A touch on anything else in the page gives up a pending wait, even when its name matches no
    // option below.
    b.cancelRebind();
    if (name == kStickMode)
        o.floatingStick = !o.floatingStick;
    else if (name == kStickSize)
        o.stickSize = ControlOptions::kStickSize.next(o.stickSize);
    else if (name == kDeadZone)
        o.deadZone = ControlOptions::kDeadZone.next(o.deadZone);
    else if (name == kHanded)
        o.leftHanded = !o.leftHanded;
    else if (name == kButtonSize)
        o.buttonSize = ControlOptions::kButtonSize.next(o.buttonSize);
    else if (name == kShake)
        o.reducedShake = !o.reducedShake;
    else if (name == kReset) {
        s->resetToDefaults();
        refreshLabels();
        // Returning here matters: o still holds the options from before the reset, and setOptions
        // would store them again.
        return;
    } else
        return;
    s->setOptions(o);
    refreshLabels();
}

} // namespace game
