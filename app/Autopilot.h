// The player autopilot (--autoplay): plays the player's fighter through the same input a
// person gives, the joystick vector and presses of the screen buttons "Hit", "Kick" and
// "Shoot", and reads only what the screen shows: where the fighters and the free weapons
// are, the life bars, the mana bar, the lit kick button, what the player holds.
//
// The policy, in order: answer an enemy's telegraphed kick (below); step out of a turret's line
// of fire; throw a held melee weapon, or a gun that no longer fires, at an enemy a few steps
// away; retreat from the nearest enemy while low on life (kicking it if it comes into reach; a
// standoff of 15 s, the enemy keeping away too, ends it); take a free weapon within reach; with a
// loaded firearm, back off from an enemy closer than a few steps and otherwise shoot standing (the
// gun keeps the last aim the stick gave, so the pilot points it, lets go and fires: holding the
// stick on the enemy would walk it into the enemy's reach); kick when the enemy is in reach and
// the kick button is lit, or to get back up when lying on the ground; otherwise walk to the
// nearest enemy. A gun is known to be empty when presses of "Shoot" send no shot from the hand.
// With no enemy left, it walks on to the nearest spawn trigger, and once the exit stands open,
// into it; without a weapon it first fetches one lying near the path while no enemy is close, and
// when hurt it goes for a first-aid box in sight. Against a giant (a stickman drawn larger) it
// keeps a firearm out of its reach. On the way it minds the hazards it has seen on screen
// (remembered in a list, so it does not search the scene every frame): it waits for a moving
// blade, saw or homing body in its path to pass (backing off from one that comes at it), and hops
// a deadly one lying still on the floor (a pit of spikes, the trap) with a kick aimed up and
// forward. A turret seen firing has a line of fire (the barrel's downward axis, down to the
// walkway or a floor that stops it), which is no place to stand: the pilot waits beside it for a
// shot to go by (the rhythm as watched) and crosses in the gap that follows. It minds the ground
// as well: at the edge of a pit it waits for a moving platform to come alongside, rides it and
// steps off on the far side, and hops a gap it can clear with the same upward kick. It has its
// own generator (seeded from the run's seed), so it never changes the game's rolls, and the same
// seed plays the same run.
//
// The telegraph: an enemy preparing a kick shows an arrow over its torso pointing where the kick
// will go. The pilot sees it as a person does, a reaction time after it comes on screen (drawn per
// arrow, 0.25 to 0.4 s): with the kick lit and the enemy in reach it kicks first (a hurt enemy
// drops its kick; a giant does not, so from a giant it always steps back); otherwise it steps
// back out of the dash's reach,
// and keeps stepping back while the dash that follows runs. An arrow whose line passes clear of
// the torso is left alone. A long telegraph (1 s at the easiest difficulty) is answered in time;
// the shortest (0.3 s) mostly comes before the pilot has reacted.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <vector>

namespace engine {
class BoxCollider;
class Engine;
class SceneObject;
} // namespace engine

namespace game {
class ColideResetJump;
class TriggerAppaMonster;
class Tourelle;
class bullet;
class disemblr;
} // namespace game

namespace app {

class Autopilot : public engine::InputSource {
public:
    struct Policy {
        float kickReach = 3.2f;    // the enemy's torso this close: kick
        float retreatLife = 35;    // below this life keep away
        float keepAway = 7;        // ... this far from the enemy
        int retreatPatience = 900; // frames of keeping away, low on life, before fighting on
        float shootMin = 2.5f;     // with a firearm, shoot between these distances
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
        float goalReach = 0.25f;   // this close to the exit's middle (or a trigger): stop
        float hazardAhead = 3.5f;  // a moving hazard this far ahead in the path: wait
        float hazardBack = 1.6f;   // ... this close and coming closer: back off
        float hazardBand = 2.6f;   // the path's height around the torso
        float hazardMoving = 0.4f; // units per second that count as moving
        int hazardPatience = 240;  // frames of waiting before going on anyway
        float hopFrom = 3.2f;      // a still deadly hazard this far ahead: hop it
        float hopStop = 1.8f;      // ... without the kick ready, wait this far from it
        float fetchReach = 12;     // without a weapon, fetch one this far along the floor
        float fetchClear = 14;     // ... while no enemy is nearer than this
        float fetchBand = 1.2f;    // ... lying no higher or lower than this above the feet
        float torsoHeight = 1.3f;  // the torso stands this high above the feet
        int fetchPatience = 420;   // frames spent fetching one weapon before giving it up
        int fetchStall = 150;      // ... or getting no nearer to it
        float heapReach = 2;       // ... and every weapon lying this close to it with it
        int letGoAfter = 4;        // dashes caught on something, a weapon in hand: let it go
        float stuckSpot = 5;       // ... while the body stays this close to where they began
        float hangLift = 0.6f;     // the torso this much above standing height, weapon in hand
        int hangPatience = 240;    // ... for this many frames (or lying): let the weapon go
        int hangNotice = 50;       // hanging this long with firm ground ...
        float hangLeap = 3;        // ... this close ahead: kick off onto it
        float edgeLook = 0.9f;     // the floor is looked for this far ahead of the torso
        float edgeLean = 0.8f;     // the torso this far past an edge still stands on it
        float stepUp = 0.8f;       // ground this much higher still counts as the same floor
        float stepDown = 1.5f;     // ... and this much lower
        float climbUp = 2.2f;      // a step up to this high, this close ahead, is kicked over
        float climbFrom = 1.2f;
        float hopGap = 3.2f;      // a gap this wide (to ground at the same height) is hopped
        float boardGap = 1.0f;    // a platform's near edge this close to ours: step on
        float platformWait = 16;  // a platform this far along the pit is waited for
        int platformPause = 150;  // frames a platform may stand still (the shuttle's pause)
        int groundPatience = 900; // frames of waiting or riding before walking on anyway
        float bigScale = 1.25f;   // an enemy drawn this much larger than life is a giant ...
        float bigAway = 4;        // ... kept this far off while a firearm is in hand
        float healBelow = 60;     // with less life, go for a first-aid box in sight ...
        float healReach = 16;     // ... this far along the floor
        float healClear = 4;      // ... unless an enemy is this close
        float reactMin = 0.25f;   // seconds from an enemy's arrow showing to the answer, drawn
        float reactMax = 0.4f;    // ... per arrow in this range
        float dodgeReach = 7;     // an arrow shown by an enemy this close is answered ...
        float dodgeLine = 1.6f;   // ... when its line passes this close to the torso
        float dodgeAway = 6.5f;   // stepping back ends this far from the kicker
        float dodgeHold = 0.35f;  // seconds the step back goes on after the arrow goes out
        float dodgeRoom = 2.5f;   // floor at least this far behind to step back onto
        float answerReach = 3.2f; // a kicker this close is kicked first, with the kick lit
        float lineWidth = 0.55f;  // a turret's line of fire counts this far either side
        float lineLook = 1.0f;    // ... and is waited at from this far ahead
        float gapFrom = 0.3f;     // seconds after a shot its bullet has gone by: cross then ...
        float gapUntil = 0.55f;   // ... and no later (the next shot would meet the crossing)
        float gapPatience = 4;    // seconds of waiting at a line before crossing anyway
        float gunKeep = 4.5f;     // with a loaded firearm, back off from an enemy this close
        int aimSettle = 3;        // frames the stick points at the enemy before a standing shot
        int dryShots = 3;         // presses of "Shoot" with no shot leaving ...
        int dryFrames = 90;       // ... over this many frames (past the slowest reload): empty
        int belowPatience = 300;  // frames below an enemy out of reach on a ledge ...
        int goOnFrames = 3600;    // ... before going on toward the goal for up to this long
        float duckAhead = 0.3f;   // an enemy's shot this many seconds off ...
        float duckBand = 1.0f;    // ... that comes this close to the torso's height: duck
    };

    Autopilot(engine::Engine& engine, std::uint64_t seed);
    Autopilot(engine::Engine& engine, std::uint64_t seed, Policy policy);

    void pump(engine::Input& input) override;

    // What it did last frame, for tests and the duel tool.
    engine::Vec2 stick() const { return stick_; }
    long presses() const { return presses_; }
    // Telegraphed kicks it has answered (kicked first or stepped back from).
    long dodges() const { return dodges_; }

private:
    struct View;
    bool look(View& v) const;
    void act(const View& v, engine::Input& input);
    void press(engine::Input& input, const char* button);
    // The frame's length in seconds, a held frame's counted as a sixtieth.
    float frameSeconds() const;
    // Remembers a weapon as out of reach (the oldest is forgotten once the list is full).
    void giveUp(engine::SceneObject* weapon);
    void walkToGoal(const View& v, engine::Input& input);
    // Follows the arrows on screen: how long each has shown, and which one, reacted to, is
    // coming at the fighter.
    void watchArrows(View& v);
    // Steering toward `dir` (-1 or 1) past the hazards in view: true when it took over the
    // stick (waiting, backing off, or hopping).
    bool mindHazards(const View& v, float dir, engine::Input& input);
    // The same for the ground ahead: true when it took over the stick at a pit's edge (waiting
    // for a platform, riding it, hopping the gap).
    bool mindGround(const View& v, float dir, engine::Input& input);
    // The same for turrets' lines of fire: waits beside one ahead for the gap after a shot, and
    // in one keeps going toward `dir` until out of it.
    bool mindTurrets(const View& v, float dir);
    // The line of fire that `x` lies in at the fighter's height, if any (its index in turrets_),
    // and where its strip ends on either side.
    int lineAt(const View& v, float x, float& left, float& right) const;
    // With a firearm: aims a few frames, then stands still and shoots along that aim; true when
    // it took the stick.
    bool shootStanding(const View& v, engine::Input& input);
    // An enemy's shot flying along the floor that reaches the torso within duckAhead.
    bool shotComing(const View& v) const;
    void walk(const View& v, float dir, engine::Input& input);
    // Keeps the lists of hazards, first-aid boxes and floors up to date: the scene is searched
    // again only when objects come or go, and once a second for things switched on; every
    // frame only the listed objects are looked at.
    void seeScene();
    void relist();
    struct Floor;
    const Floor* floorAt(float x, float top, float below, float above, float margin = 0.05f) const;
    // The floor under the feet, if any.
    const Floor* floorUnder(const View& v) const;
    // True when `x` lies past either end of the floor under the feet.
    bool beyondEdge(const View& v, float x) const;
    // True when a step toward `dir` (`ahead` of the torso, edgeLook unless given) lands on floor
    // (or there is no floor under the feet).
    bool floorGoesOn(const View& v, float dir, float ahead = -1) const;

    engine::Engine& engine_;
    engine::Random random_;
    // Reaction times come from a stream of their own (of the same seed), so that answering an
    // arrow leaves the other rolls as they were.
    engine::Random reactions_;
    Policy policy_;
    engine::Vec2 stick_;
    engine::Vec2 aim_;     // the kick's direction being wound up
    int aimHeld_ = 0;      // frames the stick has pointed along aim_
    int sinceTake_ = 1000; // frames since the last "Hit"
    int sinceShot_ = 1000;
    float lastX_ = 0;            // where it last made headway (along the platform when on one)
    bool headwayMoving_ = false; // ... and it was counted on a platform
    int still_ = 0;              // frames without headway
    float lift_ = 0;             // this kick's aim above the torso, drawn per kick
    long presses_ = 0;
    mutable std::vector<engine::SceneObject*> seen_; // kept, so a look allocates nothing
    mutable std::vector<game::TriggerAppaMonster*> triggers_;
    // What hurts, as last seen: where it is, how it moved since the frame before, whether it
    // kills outright, how far it reaches, and whether it has come into view yet.
    struct Hazard {
        engine::Handle<engine::SceneObject> object;
        engine::Vec2 at, was;
        float reach = 0.8f;
        bool deadly = false;
        bool moving = false;
        bool seen = false;
    };
    // A stretch of ground drawn as a box: its span, its top, and whether it moves (a platform).
    struct Floor {
        engine::Handle<engine::SceneObject> object;
        engine::Handle<engine::BoxCollider> box;
        engine::Vec2 half; // half the box's outline as drawn: scaled and turned
        float left = 0, right = 0, top = 0;
        float x = 0, wasX = 0, y = 0, wasY = 0, turn = 0;
        bool moving = false;  // seen gliding lately: a platform
        bool tumbles = false; // seen turning: a loose prop, never a platform
        int still = 0;        // frames since it last moved
    };
    std::vector<Hazard> hazards_;
    std::vector<Floor> floors_;
    // First-aid boxes seen on screen, where they lie.
    struct Aid {
        engine::Handle<engine::SceneObject> object;
        engine::Vec2 at;
        bool seen = false;
    };
    std::vector<Aid> aids_;
    // Enemies' arrows as seen this frame, and followed from frame to frame.
    struct Shown {
        engine::SceneObject* arrow = nullptr;
        engine::Vec2 from, way; // the kicker's torso and the arrow's direction
        bool big = false;       // a giant shows it
    };
    mutable std::vector<Shown> shown_;
    struct Telegraph {
        engine::Handle<engine::SceneObject> arrow;
        engine::Vec2 from, way;
        bool big = false;
        float shown = 0;   // seconds on screen
        float react = 0;   // the reaction time drawn for it
        float gone = -1;   // seconds since it went out; -1 while it shows
        bool seen = false; // on screen this frame
        bool answered = false;
    };
    std::vector<Telegraph> arrows_;
    long dodges_ = 0;
    // Turrets seen on screen: where each hangs, the way its barrel points, and the rhythm of its
    // shots as watched (seconds since the last one, the gap between the last two).
    struct Turret {
        engine::Handle<engine::SceneObject> object;
        engine::Vec2 at, down;
        float sinceShot = 1e9f;
        float period = 0;
        bool seen = false;
    };
    std::vector<Turret> turrets_;
    // The scene's bullets and whether each flew last frame: a bullet coming on at a turret is
    // its shot, one coming on at the fighter's hand is its own.
    struct Shot {
        engine::Handle<engine::SceneObject> object;
        engine::Vec2 at, was; // where it is, and was the frame before
        bool on = false;
        bool enemy = false; // fired by an enemy
    };
    std::vector<Shot> shots_;
    std::vector<game::bullet*> bulletsFound_;
    std::vector<game::Tourelle*> turretsFound_;
    engine::Handle<engine::SceneObject> crossing_; // the turret whose line it is crossing
    float lineWaited_ = 0;                         // seconds spent waiting at a line
    int aimed_ = 0;        // frames the stick has pointed at the enemy for a standing shot
    int dry_ = 0;          // presses of "Shoot" since a shot of its own last left
    int sinceOwnShot_ = 0; // frames since then
    bool ownShot_ = false; // a shot of its own left this frame
    std::vector<game::ColideResetJump*> zones_;
    std::vector<game::disemblr*> traps_;
    std::size_t listedCount_ = 0;                   // the scene's object count when last listed
    engine::Handle<engine::SceneObject> listedFor_; // the player object it was listed for
    int sinceListed_ = 0;                           // frames since the last listing
    static constexpr int kRelistFrames = 60;
    int waited_ = 0;       // frames spent waiting for a hazard
    int groundWaited_ = 0; // frames spent waiting for or riding a platform, or at a gap
    engine::Handle<engine::SceneObject> fetching_; // the weapon being fetched
    int fetched_ = 0;                              // frames spent on it
    float fetchNearest_ = 0;                       // the nearest it has come to it
    int fetchStalled_ = 0;                         // frames since it last came nearer
    int stuckDashes_ = 0;                          // dashes made caught on something, in one place
    float stuckAt_ = 0;                            // ... where they began
    int hanging_ = 0;                              // frames held up off the floor
    int lying_ = 0;                                // frames lying on the ground
    float belowAt_ = 0;                            // where it stands below an enemy out of reach
    int below_ = 0;                                // frames it has stood there
    int goingOn_ = 0;   // frames left of going on toward the goal past it
    int retreated_ = 0; // frames spent keeping away while low on life
    static constexpr std::size_t kGivenUpKept = 16;
    std::vector<engine::Handle<engine::SceneObject>> givenUp_; // weapons it could not reach
    engine::Handle<engine::SceneObject> aidSought_;            // the first-aid box being gone for
    int aidTries_ = 0;                                         // frames spent on it
    engine::Handle<engine::SceneObject> aidGivenUp_;           // one it could not reach
};

} // namespace app
