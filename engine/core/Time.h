// Game time as the components read it: time scale, fixed step length, frame step, frame
// count. The frame loop (Engine) is the only writer of the clocks.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    // 1 normally, 0 while paused. Scales the frame step and everything that counts game time.
    float timeScale = 1.0f;
    // Length of one physics step in seconds of game time.
    float fixedDeltaTime = 0.02f;
    // Game time that one frame may add at most; beyond it the game slows down instead of
    // running a burst of physics steps.
    float maximumDeltaTime = 0.33f;

    // Read-only for components.
    float deltaTime = 0;         // this frame's step in game time (0 while paused)
    float unscaledDeltaTime = 0; // this frame's real step
    double time = 0;             // game time since start-up
    double fixedTime = 0;        // game time of the physics steps
    double realtime = 0;         // real time since start-up
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

} // namespace engine
