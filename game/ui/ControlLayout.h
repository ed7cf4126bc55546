// Puts the player's control options on the play screen when it starts: the stick's mode,
// size and dead zone; the left-handed layout, which mirrors the stick to the right and the
// action buttons to the left; the buttons' size; and the camera's shake.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ControlOptions.h"
#include "engine/input/Joystick.h"

#include <vector>

namespace game {

class Cam;
class HudLayout;

class ControlLayout : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    H<engine::Joystick> Stick;                   // the scene's stick when not set
    std::vector<H<engine::SceneObject>> Buttons; // the action buttons, placed by HudLayout

    static void describe(engine::FieldTable<ControlLayout>& t);
    void onStart() override;
    // The stick draws over everything on the screen, panels included: while the game
    // stands still (paused, or the player down) it is hidden.
    void onFrame() override;

    // Lays the controls out for `o`, from the scene's own design (kept at the first call).
    void apply(const engine::ControlOptions& o);

private:
    struct Designed {
        H<HudLayout> layout;
        engine::Vec2 anchor, offset;
        float size;
    };
    bool recorded_ = false;
    engine::StickDesign stick_;
    bool stickVisible_ = true;
    std::vector<Designed> buttons_;
};

} // namespace game
