// Measured scenarios of how the fighter feels in the sandbox (standing, leaning on a
// fighter, weapons at rest, steps and slopes, landing dust, the follow camera), shared by
// the feel tests and the fighter_tuning tool so that the figures of both are the same.
#pragma once

#include "Sandbox.h"

#include <string>

namespace feel {

// Prints every life loss the fights and leans see: when, which part, by what, how fast.
extern bool verbose;

struct Idle {
    float nearGround = 0;            // share of steps after 1 s with a foot corner within 0.05
    float worstHover = 0;            // highest lowest-corner height above the ground
    float boutLow = 0, boutHigh = 0; // lower torso height range after 1 s
    float worstLean = 0;             // degrees, whole run
    bool upright = true;             // lean under 25 degrees and head above feet on every step
};
Idle idle(float seconds = 10);

// Life lost by each side and, for fights, by what.
struct Losses {
    float player = 0, enemy = 0;
    float playerByContact = 0, playerByKicks = 0; // the player's loss from bodies / kicks
    float enemyByContact = 0, enemyByKicks = 0;
    float playerDeath = -1, enemyDeath = -1; // seconds, -1: alive at the end
    float reached = 0;                       // the player's last x
};
// The player holds the stick toward the enemy; `near` puts the enemy 2.2 units away,
// pushing back (the two lean on each other), else the enemy stands at the sandbox's start.
Losses lean(float seconds, bool near, float apart = 2.2f);
// A bat on the thrower's layer comes to rest against the enemy; losses after its first
// `settle` seconds.
Losses batAgainstEnemy(float seconds, float settle, float& firstHit);
// The player walks right over the lying bat.
Losses walkOverBat(float seconds);
// Both fighters kick each other, facing, until one dies (or `seconds` run out).
Losses kickFight(float seconds, float apart = 2.4f);
// The kick fight from `starts` distances apart, spread over 2.0 to 3.0: the fight is chaotic and
// one start says little. Sums the winner's loss by bodies and by the loser's kicks.
struct FightTally {
    float byContact = 0, byKicks = 0;
    int contactLess = 0; // fights whose winner lost less by bodies than by kicks
};
FightTally kickFights(int starts);
// Leaning 10 s from `starts` distances apart, spread over 1.8 to 2.8: how many kept both sides'
// losses within `limit`, and the worst loss.
struct LeanTally {
    int within = 0;
    float worst = 0;
};
LeanTally leans(int starts, float limit);

// Walks over the sandbox step (its right edge at x -11.5) with the given height and back,
// or up the slope at the given angle and back down. Speeds in units per second; `stall` is the
// longest time without 0.3 units of progress.
struct Crossing {
    bool there = false, back = false;
    float timeThere = 0, timeBack = 0;
    float stall = 0;
};
// `fromStart`: from the sandbox's start, over the pistol lying on the way (which the
// walk pushes to the step's foot); else from 2.5 units before the step, the pistol away.
Crossing step(float height, bool fromStart, float seconds = 12);
// The same from x `from`, the pistol away.
Crossing stepFrom(float height, float from, float seconds = 12);
Crossing slope(float degrees, float seconds = 12);
// Flat-ground walking speed between 1 s and 3 s of walking right (`side` 1) or left (-1),
// and how often the legs changed swing in those 2 s.
struct Walk {
    float speed = 0;
    int legChanges = 0;
};
Walk flatWalk(float side);

struct Dust {
    float largest = 0; // largest start size set on the player's dust
    int puffs = 0;
};
Dust standOnBat(float seconds = 10);
Dust hardLanding(float height = 10);

// The follow camera on a w x h screen. `held`: head and feet in view on every frame of
// every stick direction; `back`: worst time for the camera to come within 1 unit of the
// followed body after the stick is released.
struct View {
    bool inView = true;
    float worstMargin = 1e9f; // smallest distance from head or feet to the view's edge
    float back = 0;
};
View camera(int w, int h, bool firearm);

// Health bars: worst tilt while a fighter lies down, and the worst distance of a bar from
// straight above its fighter's lower torso.
struct Bars {
    float worstTilt = 0, worstOffset = 0;
};
Bars barsWhenDown();

} // namespace feel
