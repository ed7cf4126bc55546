// The controls page of the settings: each button steps one option (stick mode, stick size,
// dead zone, handedness, button size, camera shake), waits for the key or gamepad button
// to bind to an action, or puts everything back to the defaults. Each button's label tells
// its current value. Like the menus, it knows its buttons by the names of the objects a
// touch lands on; the choices are stored at once.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <string>

namespace game {

class ControlSettings;

class ControlsMenu : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    static constexpr const char* kStickMode = "Stick Mode";
    static constexpr const char* kStickSize = "Stick Size";
    static constexpr const char* kDeadZone = "Dead Zone";
    static constexpr const char* kHanded = "Left Handed";
    static constexpr const char* kButtonSize = "Button Size";
    static constexpr const char* kShake = "Camera Shake";
    static constexpr const char* kKeyPrefix = "Key ";     // "Key Hit" ... "Key Pause"
    static constexpr const char* kPadPrefix = "Gamepad "; // "Gamepad Hit" ...
    static constexpr const char* kReset = "Reset Controls";

    // Hidden while the page shows, for room (the menu's preview stage).
    H<engine::SceneObject> Preview;

    static void describe(engine::FieldTable<ControlsMenu>& t);
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    void checkTouch(engine::Vec3 position);
    // The text each button shows for the current choices.
    std::string labelOf(const std::string& button) const;

private:
    void refreshLabels();
    ControlSettings* settings() const;
};

} // namespace game
