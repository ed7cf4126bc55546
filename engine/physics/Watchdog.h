// The physics watchdog: after every Box2D step, before the poses are written back, it looks
// for bodies the solver has lost (a position or velocity that is not finite or beyond any
// value the layer hands to Box2D) and joints torn apart, and mends them before they reach
// the scene or spread through contacts to their neighbours.
//
// What is mended is a unit: a fighter (every body at or under its CollisionGroup object),
// or a loose body on its own. The unit goes back to its last sound pose (the poses of all its
// bodies after the last step in which none of them was faulty), at rest. When that is not
// possible (a body without a sound pose yet, or the unit broke down again and again) a
// fighter is taken out of the simulation where it stands, and PhysicsWorld::hasBrokenDown
// answers true for it, so the game can treat it as a fall out of the world; a loose body is
// destroyed with its object, as leaving the world's bounds does. Each event is one log line
// naming the object.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

class b2Joint;

namespace engine {

class PhysicsWorld;
class RigidBody;
class SceneObject;

namespace physics_detail {

class WorldImpl;

class Watchdog {
public:
    // Beyond these a body is lost: nothing the layer hands to Box2D reaches them (positions
    // are kept within 1e5, speeds within 1e4 units/s and 1e5 degrees/s), and Box2D itself
    // moves a body at most 2 units a step.
    static constexpr float kMaxCoordinate = 1e5f;
    static constexpr float kMaxSpeed = 2e4f;        // units per second
    static constexpr float kMaxAngularSpeed = 3500; // radians per second (2e5 degrees/s)
    // A hinge's or a fixed joint's two anchors meet; a distance joint's stay within its
    // length. A joint that goes from within this distance of that (in world units) to beyond
    // it in one step is torn; one made with its anchors apart is closing. In play the worst
    // gap measured was 0.075 (autoplayed brawl, arena, sandbox and enemies scenes, 1500
    // frames, seeds 1 to 3); a fighter's limbs are under a unit long.
    static constexpr float kTornDistance = 0.75f;
    // A unit put back this many times within kRepeatSteps steps is given up.
    static constexpr int kMaxRestores = 3;
    static constexpr int kRepeatSteps = 100;

    // One check, right after Box2D's step. Allocates nothing unless a body was added since
    // the last step (or on the rare step that mends something).
    void check(WorldImpl& world);

    bool hasBrokenDown(const SceneObject& object) const;

    // For tests (forceBodyStateForTest): the state the next check finds the body in.
    struct Forced {
        Handle<RigidBody> body;
        Vec2 position{};
        float angle = 0; // radians
        Vec2 velocity{};
    };
    void force(const Forced& forced) { forced_ = forced; }

    Watchdog() { gone_.reserve(kGoneJoints); }

    // A Box2D joint was made, or is about to be destroyed: the next check walks Box2D's joint
    // list again instead of the states it kept. A joint made later in the place of a
    // destroyed one is new, not the old one at the same address.
    void jointMade() { jointsChanged_ = true; }
    void jointGone(const void* joint) {
        jointsChanged_ = true;
        if (gone_.size() < gone_.capacity())
            gone_.push_back(joint);
        else
            forgetJoints_ = true; // too many at once to list: every joint counts as new
    }

    // A body as the check found it (or as it mended it), one for each entry of the world's
    // body list, in that order, so the write-back after it reads them in a stream instead
    // of going back to the Box2D bodies.
    struct Pose {
        const void* body = nullptr;      // the Box2D body (null: static or out of the simulation)
        const void* component = nullptr; // and its RigidBody, should an address be reused
        Vec2 position{};
        float angle = 0; // radians
        Vec2 center{};   // of mass, in the world
        bool awake = false;
    };
    // This step's poses, from the check to the write-back. Null after a step that mended
    // something: what the mending destroyed or disabled changed the world's list.
    const std::vector<Pose>* posesForWriteBack() const { return mended_ ? nullptr : &last_; }

private:
    struct Restores {
        Handle<SceneObject> unit;
        int count = 0;
        std::uint64_t firstStep = 0;
    };

    void mend();
    // The body's pose after the last step, looked for at `hint` first; null without one.
    const Pose* lastPose(const void* body, const void* component, std::size_t hint) const;
    // Counts one more restore of the unit; false once it has had its share.
    bool spendRestore(const SceneObject& unit);

    // A joint as the check reads it. What stays fixed while its Box2D joint lives (its
    // bodies, its anchors on them, how far apart they may be) is kept here, so a step's check
    // reads this list and the bodies' poses, not the joints.
    struct JointState {
        const void* joint = nullptr; // the Box2D joint
        const void* bodyA = nullptr;
        const void* bodyB = nullptr;
        Vec2 localA{}, localB{}; // its anchors on its bodies
        float allowed = -1;      // how far apart they may be; negative: they move freely
        bool whole = true;       // its anchors within reach
    };
    static JointState watch(b2Joint& joint);
    // Whether a joint's anchors are within reach of each other. Joint types whose anchors
    // move freely, and joints out of the simulation, always are; NaN anchors never are.
    static bool withinReach(const JointState& joint);
    // Whether the joint was whole after the last step; false for a joint new since then.
    bool wasWhole(const void* joint, std::size_t hint) const;
    // Records a fault for a joint that tore in this step.
    void noteTorn(b2Joint& joint);

    std::vector<Pose> last_, current_;
    // Box2D's joints in the order of its list, each with its state after the last step.
    std::vector<JointState> jointsLast_, jointsNow_;
    bool jointsChanged_ = true;
    static constexpr std::size_t kGoneJoints = 64;
    std::vector<const void*> gone_; // destroyed since the last check
    bool forgetJoints_ = false;
    bool mended_ = false;
    std::vector<Restores> restores_;
    std::vector<Handle<SceneObject>> brokenDown_; // fighters taken out of the simulation
    std::uint64_t steps_ = 0;
    Forced forced_;
    // The step's faults, found by check and mended after the scan.
    struct Fault {
        const void* body = nullptr;
        const SceneObject* named = nullptr; // the object the log line names
        const SceneObject* other = nullptr; // a torn joint: the other body's object
        const char* what = "";
    };
    std::vector<Fault> faults_;
};

} // namespace physics_detail

// For tests: in the next step, right after Box2D's own step, writes the pose and velocity
// straight into the body's Box2D body, past the setters' refusals and clamps, as a solver
// blow-up inside that step would leave it (NaN and infinities included).
void forceBodyStateForTest(PhysicsWorld& world, RigidBody& body, Vec2 position, float degrees,
                           Vec2 velocity);

} // namespace engine
