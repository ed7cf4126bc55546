// Balance of one torso body: every step it turns the body back toward upright, at a speed
// proportional to how far it leans.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

namespace game {

class Equilibre : public engine::Component {
public:
    engine::Handle<engine::RigidBody> rb2D; // the body kept upright, found at creation
    float revSpeed = 50;                    // turning speed for the next step, degrees per second
    float revSpeedRatio = 0;                // gain of the balance law
    float stun = 0;                         // steps left without turning
    engine::Vec2 jump;                      // not read
    float Adaptation = 0; // offset of the tilt measure; the body settles at minus this
    float rot = 0;        // tilt measure of the last step

    static void describe(engine::FieldTable<Equilibre>& t);
    void onCreate() override;
    void onPhysicsStep() override;
};

} // namespace game
