// A homing body: a rigid body that keeps turning toward a target (plus a correction) and
// thrusts along its own up axis, harder the farther the target is, swerving at random when
// it comes close to another marked body. It hurts only through what its template carries.
// A level's layout cannot point at the play scene's objects, so it names its target instead
// (`CibleNom`, "Perso" for the player), found when the body starts.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

#include <string>
#include <vector>

namespace game {

class missile;

class Target_Me : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    bool Search = false;          // homes only while set
    H<engine::SceneObject> Cible; // the target
    float speed = 0;              // base thrust; its sign picks along or against the up axis
    H<engine::RigidBody> rb;      // own body, taken at start
    float distance = 0;           // to the target at the last step
    float angleCorrection = 0;    // degrees added to the heading toward the target
    std::string CibleNom;         // a scene object to target, by name, while `Cible` is empty

    static constexpr float kStraight = 90;       // the correction of a straight course
    static constexpr float kSwerveRange2 = 1;    // squared distance that makes it swerve
    static constexpr float kSwerveEvery = 3;     // seconds
    static constexpr float kStraightenEvery = 7; // seconds

    static void describe(engine::FieldTable<Target_Me>& t);
    void onStart() override;
    void onPhysicsStep() override;

    void ChangeTrajectoire();
    void rotBase() { angleCorrection = kStraight; }

private:
    void findCible();
    std::vector<missile*> markers_; // reused by the swerve check
};

} // namespace game
