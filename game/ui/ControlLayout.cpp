/*
 * Reads the player's stored options once at start and writes them into the scene's stick, the
 * buttons' HudLayout fields and the camera. The first apply records the designed values and every
 * call computes from that record, so calling it again never mirrors or scales twice. From then on,
 * the stick's visibility is set each frame.
 */
#include "game/ui/ControlLayout.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/Names.h"
#include "game/ui/ControlSettings.h"
#include "game/ui/HudLayout.h"
#include "game/view/Cam.h"

namespace game {

void ControlLayout::describe(engine::FieldTable<ControlLayout>& t) {
    t.field("Stick", &ControlLayout::Stick, "the scene's stick when empty")
        .field("Buttons", &ControlLayout::Buttons, "action buttons the options move and size");
}

void ControlLayout::onStart() {
    apply(ControlSettings::optionsOf(engine()));
}

void ControlLayout::apply(const engine::ControlOptions& o) {
    if (!Stick)
        if (auto* j = scene().findObjectOfType<engine::Joystick>(true))
            Stick = engine::Handle<engine::Joystick>(j);
    if (!recorded_) {
        recorded_ = true;
        if (Stick) {
            stick_ = engine::StickDesign::of(*Stick);
            stickVisible_ = Stick->visible;
        }
        // Unset handles and objects without a HudLayout are left out, so the options neither move
        // nor size them.
        for (auto& b : Buttons)
            if (auto* l = b ? b->getComponent<HudLayout>() : nullptr)
                buttons_.push_back({H<HudLayout>(l), l->anchor, l->offset, l->size});
    }
    if (Stick)
        engine::applyStick(*Stick, stick_, o);
    const float scale = static_cast<float>(o.buttonSize) / 100.0f;
    for (auto& d : buttons_) {
        if (!d.layout)
            continue;
        // HudLayout places them after the frame, as always: a button moved twice would
        // rebuild its collider for nothing.
        d.layout->anchor = o.leftHanded ? engine::mirroredAnchor(d.anchor) : d.anchor;
        d.layout->offset = o.leftHanded ? engine::mirroredOffset(d.offset) : d.offset;
        // At scale 1.5 a designed 0.1 becomes 0.15; a designed 0 stays 0, which HudLayout takes as
        // leaving the object's scale alone.
        d.layout->size = d.size * scale;
    }
    if (auto* camObj = scene().find(names::MainCamera))
        if (auto* cam = camObj->getComponent<Cam>())
            cam->shakeScale = o.shakeScale();
}

void ControlLayout::onFrame() {
    // A stick hidden in the scene's design stays hidden even while time runs.
    if (Stick)
        Stick->visible = stickVisible_ && time().timeScale > 0;
}

} // namespace game
