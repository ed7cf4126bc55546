/*
 * Snapshots a stick's designed placement and applies the player's options on top of that snapshot,
 * so repeated calls never compound the size.
 */
#include "engine/input/ControlOptions.h"

#include "engine/input/Joystick.h"

namespace engine {

StickDesign StickDesign::of(const Joystick& j) {
    return {j.floating, j.areaWidth, j.fixedCenter, j.radius};
}

void applyStick(Joystick& j, const StickDesign& d, const ControlOptions& o) {
    j.floating = o.floatingStick;
    j.areaWidth = d.areaWidth;
    j.rightSide = o.leftHanded;
    j.fixedCenter = o.leftHanded ? mirroredAnchor(d.fixedCenter) : d.fixedCenter;
    // At stickSize 125 a designed radius of 0.12 becomes 0.15.
    j.radius = d.radius * static_cast<float>(o.stickSize) / 100.0f;
    j.deadZone = static_cast<float>(o.deadZone) / 100.0f;
}

} // namespace engine
