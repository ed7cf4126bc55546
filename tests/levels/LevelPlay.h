// One level played by the autopilot, in this process and headless: the play scene started
// at the level as the menu would start it, run frame by frame (1/60 s, as
// `ragdoll-brawl --headless` plays) until the exit has taken the player to the next level,
// the player has died too often, or the game time runs out. A death restarts the level, as
// the revive panel's "Restart" would; the time counts on across restarts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace levels {

struct Setup {
    int level = 1;
    unsigned seed = 1;
    int difficulty = 1;
    float timeLimit = 600; // seconds of game time, restarts included
    int maxDeaths = 20;    // after this many deaths the run stops unfinished (the time limit rules)
    std::optional<std::string> screenshot; // a 1280x720 frame at screenshotAt seconds
    float screenshotAt = 20;
    float traceEvery = 0;          // > 0: the player's place and life every this many seconds
    std::optional<float> stopPast; // the run ends once the player's torso is past this x
    std::string contentDir;        // empty: the source tree's content folder
};

struct Result {
    bool finished = false;
    bool past = false; // the torso got past Setup::stopPast
    float time = 0;    // game time when the next level was reached, or when the run stopped
    int deaths = 0;
    int shots = 0;     // bullets fired, by anyone (firearms and turrets)
    std::string error; // the run could not be made at all
    std::vector<std::string> trace;
};

Result play(const Setup& setup);

} // namespace levels
