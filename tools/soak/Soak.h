// Long headless runs of the whole game in this process, wired as the executable wires it
// (saved settings in a folder of the run's own, the simulated ad network, the menu's links
// opened nowhere, physics, input, sound through a silent backend, drawing when asked).
//
// The soak plays levels one after another with the autopilot, random input mixed in, for a
// given time, and counts what happened: frames, levels finished, deaths, physics watchdog
// events, and the process's memory once the first level is under way and at the end.
//
// The wander run starts at the menu and gives only random input (every screen button in
// reach, touches anywhere, keys, the controller, the stick) for a number of frames, and
// watches the screens it passes: a screen it cannot leave for a long time while every button
// on it is being tapped is a dead end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace soak {

// The process's resident memory, from /proc/self/status, in kB.
struct Memory {
    long peakKb = 0;    // VmHWM: the most it has held so far
    long currentKb = 0; // VmRSS
};
Memory memoryNow();

struct SoakSetup {
    double seconds = 120;    // frames of 1/60 s played, in seconds: the run's length
    double slice = 0;        // at most this long on one level before the next; 0: an even share
    std::vector<int> levels; // in the order played, 0 for Endless; empty: 1..30, then 0
    std::uint64_t seed = 1;
    int difficulty = 1;
    float chaos = 1;               // random input: 0 none, 1 the default mix, 2 twice as much
    bool draw = false;             // draw every frame into a 1280x720 image, as --headless does
    std::string contentDir;        // empty: the game's own
    std::FILE* progress = nullptr; // one line per level played
    std::FILE* log = nullptr;      // the game's log lines, as they come
};

struct LevelRow {
    int level = 0;
    double seconds = 0; // played
    long frames = 0;
    bool finished = false;
    int deaths = 0;
    std::string note; // skipped, left to the menu, ...
};

struct SoakReport {
    long frames = 0;
    double seconds = 0;     // frames x 1/60
    double gameSeconds = 0; // the engine's game time (slow motion and pauses run it slower)
    int levelsPlayed = 0, levelsFinished = 0, deaths = 0;
    int watchdogEvents = 0;
    std::vector<std::string> watchdogLines; // the first few
    int menuVisits = 0;                     // random input left play for the menu
    long logLines = 0;
    long inputEvents = 0;
    Memory memoryStart, memoryEnd;
    double wallSeconds = 0;
    std::vector<LevelRow> rows;
    std::vector<std::string> skipped; // levels not played and why
    std::string error;                // the run could not be made at all
};

SoakReport runSoak(const SoakSetup& setup);
void printSoak(const SoakReport& report, std::FILE* out);

struct WanderSetup {
    long frames = 100000;
    std::uint64_t seed = 1;
    bool unlocked = true; // every level and Endless open in the saved settings
    // No screen change in this many frames, while its buttons are being tapped: a dead end.
    long patience = 60 * 180;
    bool draw = false;
    std::string contentDir;
    std::FILE* progress = nullptr;
    std::FILE* log = nullptr;
};

struct ScreenStats {
    long frames = 0;                  // spent there
    long visits = 0;                  // times entered
    long longest = 0;                 // longest stay, in frames
    std::vector<std::string> buttons; // buttons seen in reach there
};

struct WanderReport {
    long frames = 0;
    double wallSeconds = 0;
    std::map<std::string, ScreenStats> screens; // by name: "menu/FirstPage", "play", ...
    long transitions = 0;
    int quits = 0;       // the menu's Exit; the game is started again
    int levelStarts = 0; // play scene loads
    int linksOpened = 0;
    long inputEvents = 0;
    std::vector<std::string> buttonsTapped;
    std::vector<std::string> deadEnds; // "screen: stayed N frames; buttons tapped: ..."
    int watchdogEvents = 0;
    Memory memoryEnd;
    std::string error;
};

WanderReport runWander(const WanderSetup& setup);
void printWander(const WanderReport& report, std::FILE* out);

} // namespace soak
