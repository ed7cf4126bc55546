// A grab point: when a fighter's body enters its trigger it catches the fighter's second
// hand on a rope (its distance joint, drawn as a line), pulls the hand and the torso toward
// itself and damps them, and lets the fighter drag it around when it is movable. It lets
// go when the fighter kicks, loses life or is caught by another point, flinging the
// fighter along its steering, and will not catch again for 25 steps. An enemy hanging from
// it turns aggressive.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"

#include <vector>

namespace game {

class Cam;
class PlayerDirection;
class UnitLife;

class grab : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    H<engine::DistanceJoint> JointStick; // holds the hand; enabled while holding
    engine::Vec2 DirectionRelache;       // direction of the steady pull on the torso
    int TimerReGrab = 0;                 // steps before the point may catch again
    H<engine::LineRenderer> Lien;        // the rope, shown while holding
    float speedRelache = 0;              // strength of the steady pull on the torso
    H<engine::RigidBody> Corps;          // the held torso, "Corps 2"
    bool DejaGrab = false;               // holds a fighter
    H<Cam> camObj;                       // on "Main Camera", found at creation
    H<engine::RigidBody> rbMain;         // the held hand, "main 2"
    H<PlayerDirection> PlayerData;       // the held fighter's controller, on "bout"
    H<UnitLife> life;                    // the held fighter's life
    float Maxlife = 0;                   // its life when it was caught
    bool Bougable = false;               // the fighter can drag the point around
    H<engine::RigidBody> rb;             // the point's own body, found at creation
    H<engine::AudioSource> source;       // defaults to the camera's audio source
    engine::AudioClipRef grab_Sound;     // played on a catch

    static constexpr int kReGrabSteps = 25;
    // A kick releases only while more than this many steps of its force phase are left.
    static constexpr int kKickRelease = 5;
    static constexpr int kKickLock = 3;          // kick cooldown loaded by a catch
    static constexpr float kCaughtMana = 1;      // a catch tops the mana up to this
    static constexpr float kSteeringDrag = 1000; // on the second steering body while held
    static constexpr float kHeldDrag = 100;      // on the torso and the hand while held
    static constexpr float kPullDivisor = 20;    // the steady pull is speedRelache / 20
    static constexpr float kFling = 50;          // impulse along the steering on release
    static constexpr float kDragForce = 5000;    // a movable point follows the steering
    static constexpr float kSpring = 2000;       // per unit of the hand's distance
    // Camera look-ahead: a catch raises a resting 10 to 15, a release brings anything up
    // to 20 back to 10; a firearm's 25 is left alone.
    static constexpr float kLookRest = 10, kLookHanging = 15, kLookReleaseBelow = 20;

    static void describe(engine::FieldTable<grab>& t);
    void onCreate() override;
    void onEnable() override;
    void onPhysicsStep() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void findShared();
    void catchFighter(engine::SceneObject& entered);
    // `keepName`: the fighter belongs to another point, whose name stays on it.
    void release(bool keepName);
    void drop();
    void rememberDrags();
    void restoreDrags(engine::RigidBody* steer);

    std::vector<engine::RigidBody*> bodies_; // reused by each catch
    // The held bodies' own drags, given back on release: the second steering body, the
    // torso and the hand.
    float steerDrag_ = 0, corpsDrag_ = 0, handDrag_ = 0;
};

} // namespace game
