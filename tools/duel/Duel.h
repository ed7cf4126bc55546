// One headless duel in the arena: the player, played by the autopilot (or standing idle),
// against one enemy template at a difficulty, with a fixed seed, until one of them dies or
// the time runs out. No window and no drawing unless a screenshot is asked for, so a full
// table of duels runs in about a minute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace duel {

enum class Outcome { PlayerWins, EnemyWins, Neither };
const char* outcomeName(Outcome o);

struct Setup {
    std::string enemy;  // a template path, "templates/enemies/02-brawler.json"
    int difficulty = 1; // 0..2
    std::uint64_t seed = 1;
    bool idle = false;     // the player stands still instead of the autopilot
    float timeLimit = 120; // seconds of game time
    std::string scene = "arena";
    std::string contentDir; // empty: the source tree's content folder
    // A PNG of the frame at this game time (draws every frame from the start, so slower).
    std::optional<std::string> screenshot;
    float screenshotAt = 0;
    bool log = false; // print every change of either life, with the game time
    // Print what the enemy's AI is doing: every state change, prepared and started kick,
    // take and release of a weapon, shot, and twice a second where both fighters are and how the
    // enemy's torso leans.
    bool trace = false;
};

struct Result {
    Outcome outcome = Outcome::Neither;
    float time = 0;         // game seconds to the result (the limit when neither)
    float longestQuiet = 0; // longest stretch, in seconds, in which neither fighter was hurt
    float playerLife = 0, enemyLife = 0;
    long dodges = 0;   // telegraphed kicks the autopilot answered
    long prepared = 0; // kicks the enemy prepared (its arrow shown)
    std::string error; // set when the duel could not be run
};

Result run(const Setup& setup);

} // namespace duel
