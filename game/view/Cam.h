// The follow camera on "Main Camera": after every frame it moves toward a point ahead of
// the player along the last steering direction, can share its attention with an object
// the player hit, shakes and zooms in on request, and eases its view size back toward a
// resting size.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"

namespace game {

class Cam : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<Obj> Joueur;            // followed object: the player's fighter
    H<Obj> JoueurT;           // its transform, taken at creation
    H<Obj> Joueurmemo;        // secondary focus object
    H<Obj> JoueurmemoT;       // secondary focus transform (the player's when none)
    float xpos = 0, ypos = 0; // camera speeds, units per second
    float delay = 0;          // fixed horizontal offset of the target
    H<engine::Joystick> DirJoystick;
    float joystickRatio = 0; // look-ahead per unit of steering
    float checkTime = 0;     // shake frames left
    float powerCheck = 0;    // shake strength
    engine::Vec2 dirPlayer;  // last non-zero stick direction
    engine::Vec2 Check;      // this frame's shake velocity
    float actualZoom = 0;    // view size a zoom-in goes down to
    bool Zoom = false;
    float PlacementUnit = 0;    // not read
    bool specialCheck = false;  // not read
    bool TrowObject = false;    // a secondary focus runs
    int TrowObjecttime = 0;     // frames left in the focus
    bool activateZoom = false;  // the view may grow back; set 0.3 s after creation
    bool initiateLevel = false; // the view reached its resting size once
    float DefaultZoom = 0;      // resting view size
    float shakeScale = 1;       // ours: the player's reduced shake scales every shake

    // How fast the look-ahead eases back once the stick is released, per second.
    static constexpr float kLookReturn = 6;
    // The followed body stays at least this far inside the view's edges, whatever the
    // look-ahead and the focus: half a fighter's height plus the follow's lag above and
    // below, and clear of the screen buttons along the right edge at the sides.
    static constexpr engine::Vec2 kKeepInView{6, 3};

    static void describe(engine::FieldTable<Cam>& t);
    void onCreate() override;
    void onAfterFrame() override;

    void zoomActive() { activateZoom = true; }

    // Requests that every caller uses instead of writing the fields by hand.
    // Shake for `frames` frames at `power` (fades to nothing over those frames).
    void shake(float frames, float power) {
        checkTime = frames;
        powerCheck = power;
    }
    // Zoom in down to view size `size`; the view grows back to its resting size after.
    void zoomIn(float size) {
        actualZoom = size;
        Zoom = true;
    }
    // Share the camera's attention with `target` for `frames` frames.
    void focusOn(engine::SceneObject& target, int frames);
    // Destroys every object, active or not, that carries the decoration marker.
    void enleveContour();

private:
    engine::Handle<engine::Camera> camera_;
};

} // namespace game
