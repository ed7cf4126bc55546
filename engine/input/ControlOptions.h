// The player's choices for the on-screen controls: a floating or a fixed stick, its size and
// dead zone, a left-handed layout (stick on the right, buttons on the left), the size of the
// screen buttons and a reduced camera shake. Whole numbers, as they are stored; each option
// has a few steps that the controls page walks through.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class Joystick;

struct ControlOptions {
    bool floatingStick = true;
    int stickSize = 100; // percent of the stick's designed radius
    int deadZone = 15;   // percent of the radius that still reads as zero
    bool leftHanded = false;
    int buttonSize = 100; // percent of the buttons' designed size
    bool reducedShake = false;

    struct Steps {
        int low, high, step;
        int next(int v) const { return v + step > high ? low : v + step; }
        bool holds(int v) const { return v >= low && v <= high && (v - low) % step == 0; }
    };
    static constexpr Steps kStickSize{75, 150, 25};
    static constexpr Steps kDeadZone{5, 35, 5};
    static constexpr Steps kButtonSize{80, 140, 20};
    // What is left of the camera's shake when it is reduced.
    static constexpr float kReducedShake = 0.3f;

    float shakeScale() const { return reducedShake ? kReducedShake : 1.0f; }
    bool operator==(const ControlOptions&) const = default;
};

// A stick as the scene designed it, before the player's options.
struct StickDesign {
    bool floating = true;
    float areaWidth = 0.5f;
    Vec2 fixedCenter{0.15f, 0.25f};
    float radius = 0.12f;
    static StickDesign of(const Joystick& j);
};

// Sets the stick from its design and the options: mode, radius, dead zone, and for a
// left-handed player the fixed place and the floating area mirrored to the right side.
void applyStick(Joystick& j, const StickDesign& design, const ControlOptions& o);

// A screen point (0..1 of the view from the bottom-left) and an offset from it, mirrored
// left to right for the left-handed layout.
inline Vec2 mirroredAnchor(Vec2 anchor) {
    return {1 - anchor.x, anchor.y};
}
inline Vec2 mirroredOffset(Vec2 offset) {
    return {-offset.x, offset.y};
}

} // namespace engine
