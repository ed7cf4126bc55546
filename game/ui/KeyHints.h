// The hints of the first levels: beside each of the play screen's buttons, the key or the
// gamepad button that presses it, for the kind of device the player used last (on touch
// the buttons speak for themselves), with how to steer under the joystick; and, for a
// moment after a tap on "Kick" started no kick, why, beside that button.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/input/Input.h"
#include "engine/render/Renderable.h"
#include "game/fighter/PlayerDirection.h"

#include <string>
#include <string_view>

namespace game {

class KeyHints : public engine::Renderable {
public:
    int lastLevel = 3;                      // hints on levels 1 to this (none in Endless, level 0)
    float textSize = 0.032f;                // height of a hint's text, in short sides of the screen
    float refusalSeconds = 1.6f;            // real seconds a refusal's reason stays
    engine::Handle<PlayerDirection> player; // the player's controller; found on "Perso"

    static void describe(engine::FieldTable<KeyHints>& t);
    void onStart() override;
    void onFrame() override;
    void render(engine::DrawContext& dc) override;
    bool screenSpace() const override { return true; }

    // What the hint beside a button says for a device ("J", "B", "Cross"); empty on touch,
    // before any device was used, or for a button nothing is bound to.
    static std::string label(std::string_view button, engine::InputDevice device);
    static std::string steerLabel(engine::InputDevice device);
    static const std::string& reasonText(KickRefusal why); // empty for None

    // Hints are shown on this level.
    bool onHintLevel() const;
    // The refusal's reason shown now, or empty.
    const std::string& refusalShown() const;

    // The labels for the device used last, made again only when it changes.
    const std::string& labelShown(int button) const { return labels_[button]; }

private:
    void refreshLabels(engine::InputDevice device);

    engine::InputDevice labelsFor_ = engine::InputDevice::None;
    std::string labels_[3], steer_; // "Hit", "Kick", "Shoot"
    int seenRefusals_ = 0;
    KickRefusal shownRefusal_ = KickRefusal::None;
    float refusalLeft_ = 0;
};

} // namespace game
