// A minute of active play for allocation counts: the duel arena with the autopilot playing
// the player against a line of enemies (a brawler, a gunner, a thrower and a quick one, the
// gunner firing its own gun), run headless with physics, input, the render system on the
// null backend and sound on the null backend, as the game runs without a window. The
// player's life is topped up every frame, so it keeps fighting; fallen enemies come back as
// fresh ones are never made (that would be loading, not play), so their lives are lowered
// enough that several die within the minute. The life pick-up is set down by the player
// every few seconds, so a minute holds pick-ups too. It counts what happened, so a test can
// check that the minute held every kind of action it claims to measure.
#pragma once

#include <cstdint>
#include <memory>

namespace perf {

struct PlayCounts {
    long frames = 0;
    long kicks = 0;   // kicks started by any fighter
    long takes = 0;   // weapons taken into a hand
    long throws = 0;  // weapons let go (thrown or dropped)
    long shots = 0;   // bullets fired
    long hits = 0;    // a fighter's life went down
    long deaths = 0;  // fighters whose life fell below zero
    long pickUps = 0; // pick-ups that vanished into a fighter
};

class ActivePlay {
public:
    static constexpr float kFrame = 1.0f / 60.0f; // the headless run's frame
    static constexpr int kFramesPerMinute = 3600;

    explicit ActivePlay(std::uint64_t seed = 1);
    ~ActivePlay();
    ActivePlay(const ActivePlay&) = delete;
    ActivePlay& operator=(const ActivePlay&) = delete;

    bool ready() const;
    // One frame of play; allocates nothing of its own.
    void frame();
    const PlayCounts& counts() const;
    // Allocations made while bringing in fresh enemies (loading, kept out of the play's).
    std::uint64_t spawnAllocations() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace perf
