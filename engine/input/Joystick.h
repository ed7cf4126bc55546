// The on-screen stick the player steers with. Floating: it appears where a finger lands in
// the left part of the screen; fixed: it sits at one place and a finger must land on it.
// Its value has x and y each in -1..1, is zero inside the dead zone and while released;
// keyboard and gamepad drive the same value while no finger holds it.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/Renderable.h"

namespace engine {

class Input;

class Joystick : public Renderable {
public:
    bool floating = true;
    float areaWidth = 0.5f; // floating: fraction of the screen width, from the left, it listens to
    bool rightSide = false; // floating: that fraction from the right instead (left-handed)
    Vec2 fixedCenter{0.15f, 0.25f}; // fraction of the screen width and height; also the idle hint
    float radius = 0.12f;           // fraction of the screen height the knob can travel
    float deadZone = 0.15f;         // fraction of the radius that still reads as zero
    bool visible = true;
    Color color{1, 1, 1, 0.35f};

    static void describe(FieldTable<Joystick>& t);

    // x and y each in -1..1; zero while released.
    Vec2 value() const { return value_; }
    float horizontal() const { return value_.x; }
    float vertical() const { return value_.y; }
    // A finger holds the stick.
    bool held() const { return finger_ >= 0; }
    // Screen centre of the stick (pixels, origin bottom-left) while held.
    Vec2 center() const { return center_; }

    // Called by Input at the start of each frame, after the touches are known.
    void update(const Input& input);
    void onDisable() override;
    // Joins the input's list of sticks while running (and the render system's, as any
    // renderer).
    void onRunningChanged(bool running) override;

    bool screenSpace() const override { return true; }
    void render(DrawContext& dc) override;

    // The stick's value for a finger offset from the centre, in pixels.
    static Vec2 valueFor(Vec2 offset, float radiusPixels, float deadZone);

private:
    friend class Input;
    Input* input_ = nullptr; // the input whose list holds it
    int finger_ = -1;
    Vec2 center_, knob_, value_;
    float radiusPx_ = 0;
};

} // namespace engine
