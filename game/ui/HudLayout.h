// Keeps a screen element (a button, the mana bar, a full-screen tint) at its place on the
// screen: its object is a descendant of the camera's object and, after every frame, gets
// the local position and scale that put it at a point of the view, sized from the screen's
// short side, whatever the screen's shape and the camera's view size.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace game {

class HudLayout : public engine::Component {
public:
    engine::Vec2 anchor{0.5f, 0.5f}; // point of the view, 0..1 from the bottom-left corner
    engine::Vec2 offset;             // from the anchor, in short sides of the screen
    float size = 0.1f;               // local scale in short sides; 0 leaves the scale alone
    bool fill = false;               // scaled to cover the whole view instead
    float depth = 1;                 // local z: in front of the camera

    static void describe(engine::FieldTable<HudLayout>& t);
    void onStart() override;
    void onAfterFrame() override;

    // Places the object for the camera's current view.
    void layout();
};

} // namespace game
