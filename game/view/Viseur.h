// The aim reticle: a sprite that floats at a fixed distance from the player's fighter in
// the direction the held firearm aims, easing toward that point every frame.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class PlayerDirection;

class Viseur : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    float Distance = 0;                     // from the centre, world units
    H<engine::SceneObject> CentreOrbite;    // the body it floats around
    H<engine::SpriteRenderer> SpriteViseur; // own sprite, taken at creation
    engine::Vec2 playerDir;                 // this frame's aim
    H<PlayerDirection> dir;                 // the player's controller

    // Applied twice a frame: 36 % of the remaining way.
    static constexpr float kEase = 0.2f;

    static void describe(engine::FieldTable<Viseur>& t);
    void onCreate() override;
    void onAfterFrame() override;
};

} // namespace game
