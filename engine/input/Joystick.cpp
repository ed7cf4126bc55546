/*
 * Turns the frame's touches, or the keyboard and gamepad vector when no finger holds the stick,
 * into one steering value and the circles that show it. update keeps hold of one finger from its
 * landing to its release and sets the centre, knob, radius and value; render draws from these, so
 * it shows the state of the last update. A finger id of -1 means the stick is free.
 */
#include "engine/input/Joystick.h"

#include "engine/input/Input.h"
#include "engine/render/DrawContext.h"

#include <algorithm>

namespace engine {

// sortingOrder is inherited, so its member pointer has the base class's type; the cast makes it a
// member of Joystick, as the table expects.
void Joystick::describe(FieldTable<Joystick>& t) {
    t.field("floating", &Joystick::floating, "appears where the finger lands")
        .field("areaWidth", &Joystick::areaWidth, FieldRange::between(0, 1))
        .field("rightSide", &Joystick::rightSide, "floating: listens to the right part instead")
        .field("fixedCenter", &Joystick::fixedCenter, FieldRange::between(0, 1))
        .field("radius", &Joystick::radius, FieldRange::positive(1))
        .field("deadZone", &Joystick::deadZone, FieldRange::between(0, 1))
        .field("visible", &Joystick::visible)
        .field("color", &Joystick::color)
        .field("sortingOrder", static_cast<int Joystick::*>(&Joystick::sortingOrder));
}

// With radius 100 and dead zone 0.15, an offset of (57.5, 0) has length 0.575 and gives (0.575 -
// 0.15) / 0.85 = 0.5. Beyond the radius the length stays 1.
Vec2 Joystick::valueFor(Vec2 offset, float radiusPixels, float deadZone) {
    if (radiusPixels <= 0)
        return {};
    Vec2 v = offset / radiusPixels;
    float m = v.magnitude();
    // Staying below 1 keeps the divisor 1 - dz above zero.
    float dz = std::clamp(deadZone, 0.0f, 0.99f);
    if (m <= dz || m <= kNormalizeEpsilon)
        return {};
    // Past the dead zone the value grows from 0 again, so the stick has no jump at its edge.
    float scaled = (std::min(m, 1.0f) - dz) / (1 - dz);
    Vec2 out = v * (scaled / m);
    // Rounding in the scaling could leave a part just over 1.
    out.x = std::clamp(out.x, -1.0f, 1.0f);
    out.y = std::clamp(out.y, -1.0f, 1.0f);
    return out;
}

void Joystick::onDisable() {
    finger_ = -1;
    value_ = {};
}

void Joystick::onRunningChanged(bool running) {
    Renderable::onRunningChanged(running);
    Input::followRunning(*this, running);
}

void Joystick::update(const Input& input) {
    if (!enabled()) {
        finger_ = -1;
        value_ = {};
        return;
    }
    float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    // At least one pixel, so the divisions by the radius hold. On a screen 720 high, 0.12 gives
    // 86.4.
    radiusPx_ = std::max(radius * h, 1.0f);
    Vec2 fixedPx{fixedCenter.x * w, fixedCenter.y * h};

    const Touch* mine = nullptr;
    for (const Touch& t : input.touches())
        if (t.fingerId == finger_)
            mine = &t;
    // A finger missing from the touches counts as released too. The stick is then free for a new
    // finger in this same update.
    if (finger_ >= 0 &&
        (!mine || mine->phase == TouchPhase::Ended || mine->phase == TouchPhase::Canceled))
        finger_ = -1, mine = nullptr;

    if (finger_ < 0)
        for (const Touch& t : input.touches()) {
            // Only a landing takes the stick; a finger that slides into the area later does not.
            if (t.phase != TouchPhase::Began || t.fingerId >= Input::kPressFingerBase)
                continue; // button presses from keys never grab the stick
            bool inArea =
                rightSide ? t.position.x > (1 - areaWidth) * w : t.position.x < areaWidth * w;
            bool inside =
                floating ? inArea : sqrDistance(t.position, fixedPx) <= radiusPx_ * radiusPx_;
            if (inside) {
                finger_ = t.fingerId;
                // A floating stick is centred on the landing point, so it starts at zero, and the
                // centre stays there while held.
                center_ = floating ? t.position : fixedPx;
                mine = &t;
                break;
            }
        }

    if (mine) {
        Vec2 off = mine->position - center_;
        float m = off.magnitude();
        // The value uses the full offset; just the drawn knob is held to the ring.
        knob_ = m > radiusPx_ ? center_ + off * (radiusPx_ / m) : mine->position;
        value_ = valueFor(off, radiusPx_, deadZone);
    } else {
        center_ = fixedPx;
        // Taken as it is, without this stick's dead zone.
        value_ = input.stick();
        knob_ = center_ + value_ * radiusPx_;
    }
}

void Joystick::render(DrawContext& dc) {
    if (!visible)
        return;
    Color ring = color, knob = color;
    // At rest the default alpha of 0.35 is drawn as 0.175.
    if (!held() && value_.sqrMagnitude() == 0) {
        ring.a *= 0.5f; // idle: a faint hint of where the stick is
        knob.a *= 0.5f;
    }
    dc.ringScreen(center_, radiusPx_, std::max(radiusPx_ * 0.06f, 2.0f), ring);
    dc.fillCircleScreen(knob_, radiusPx_ * 0.4f, knob);
}

} // namespace engine
