// The player autopilot (--autoplay): plays the player's fighter through the same input a
// person gives, the joystick vector and presses of the screen buttons "Hit", "Kick" and
// "Shoot", and reads only what the screen shows: where the fighters and the free weapons
// are, the life bars, the mana bar, the lit kick button, what the player holds.
//
// The policy, in order: throw a held melee weapon at an enemy a few steps away; retreat from the
// nearest enemy while low on life (kicking it if it comes into reach); take a free weapon within
// reach; with a firearm, aim at the enemy and shoot; kick when the enemy is in reach and the kick
// button is lit, or to get back up when lying on the ground; otherwise walk to the nearest enemy.
// With no enemy left, it walks on to the nearest spawn trigger, and once the exit stands open, into
// it. It has its own generator (seeded from the run's seed), so it never changes the game's rolls,
// and the same seed plays the same run.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
} // namespace engine

namespace game {
class TriggerAppaMonster;
}

namespace app {

class Autopilot : public engine::InputSource {
public:
    struct Policy {
        float kickReach = 3.2f; // the enemy's torso this close: kick
        float retreatLife = 35; // below this life keep away
        float keepAway = 7;     // ... this far from the enemy
        float shootMin = 2.5f;  // with a firearm, shoot between these distances
        float shootMax = 22;
        int shootEvery = 12;    // frames between two shots
        int pressRest = 20;     // frames between two takes (a second "Hit" would throw)
        int aimFrames = 3;      // frames the stick points the kick's way before the press
        float maxLift = 0.45f;  // the kick aims up to this much above the enemy's torso
        float stuckMove = 0.3f; // headway, in units, that counts as moving
        int stuckFrames = 45;   // frames without headway that count as stuck
        float downTilt = 60;    // degrees of torso tilt that read as lying on the ground
        float throwMin = 3.5f;  // a held melee weapon is thrown at an enemy between these
        float throwMax = 9;
        float goalReach = 0.25f; // this close to the exit's middle (or a trigger): stop
    };

    Autopilot(engine::Engine& engine, std::uint64_t seed);
    Autopilot(engine::Engine& engine, std::uint64_t seed, Policy policy);

    void pump(engine::Input& input) override;

    // What it did last frame, for tests and the duel tool.
    engine::Vec2 stick() const { return stick_; }
    long presses() const { return presses_; }

private:
    struct View;
    bool look(View& v) const;
    void act(const View& v, engine::Input& input);
    void press(engine::Input& input, const char* button);
    void walkToGoal(const View& v, engine::Input& input);

    engine::Engine& engine_;
    engine::Random random_;
    Policy policy_;
    engine::Vec2 stick_;
    engine::Vec2 aim_;     // the kick's direction being wound up
    int aimHeld_ = 0;      // frames the stick has pointed along aim_
    int sinceTake_ = 1000; // frames since the last "Hit"
    int sinceShot_ = 1000;
    float lastX_ = 0; // where it last made headway
    int still_ = 0;   // frames without headway
    float lift_ = 0;  // this kick's aim above the torso, drawn per kick
    long presses_ = 0;
    mutable std::vector<engine::SceneObject*> seen_; // kept, so a look allocates nothing
    mutable std::vector<game::TriggerAppaMonster*> triggers_;
};

} // namespace app
