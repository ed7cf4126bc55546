// One leg: swings back and forth while the fighter steers sideways, in opposite phase to
// the other leg, and angles the foot the way the fighter walks.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"

namespace game {

class PlayerDirection;

class Jambe : public engine::Component {
public:
    engine::JointMotor jambe1;                  // the hip motor as found at creation; not used
    engine::Handle<engine::SceneObject> jambe2; // the other leg's object
    engine::Handle<engine::RigidBody> rb;       // the leg body this component turns
    float anglejambe = 0;                       // hip angle read at the start of the step, degrees
    float MaxSpeed = 0;                         // not read
    float direction = 0;                        // swing direction: +1 in state 2, -1 in state 1
    static inline bool moove1 = false;          // not read
    int state = 0; // swing state 1 or 2; anything else leaves the leg idle
    int time = 0;  // steps in the current swing state
    engine::Handle<engine::SceneObject> DirectionBras; // the object carrying the controller
    float revSpeed = 0;                                // swing speed, degrees per second
    bool droitier = false;                             // no effect
    float LimitFixedAngle = 0;                         // foot hinge limit while walking, degrees
    engine::Handle<engine::SceneObject> pied;          // the foot's object
    engine::Handle<engine::HingeJoint> Hingepied;      // the hinge on the foot, found at creation
    engine::JointAngleLimits limitpied;                // working copy of the foot limits
    engine::Handle<engine::HingeJoint> hinge;          // the hip, found at creation

    static void describe(engine::FieldTable<Jambe>& t);
    void onCreate() override;
    void onPhysicsStep() override;

private:
    engine::Handle<Jambe> autrejambe;
    engine::Handle<PlayerDirection> BrasMove;
};

} // namespace game
