// The sandbox (the player and one standing enemy) played headless, one physics step a
// frame, with or without a knock-out replay object: the enemy is put down at a chosen
// step, and every physics step leaves the state of every body (pose and velocities, bit
// for bit) and the trace writer's line for the two fighters.
#pragma once

#include "Sandbox.h"

#include "app/Trace.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/combat/UnitLife.h"
#include "game/replay/KnockoutReplay.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace replay_test {

struct ReplayRun {
    explicit ReplayRun(bool withReplay, const std::string& tracePath = {});
    ~ReplayRun();

    testing_support::Sandbox sb;
    std::unique_ptr<engine::ImageBackend> image;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<app::TraceWriter> trace;
    game::KnockoutReplay* replay = nullptr;
    game::UnitLife* enemy = nullptr;
    game::UnitLife* player = nullptr;
    int knockOutStep = 250; // the enemy's life goes below 0 before this step (the ring full)

    // Plays until `gameFrames` frames of the game ran (held frames do not count). Calls
    // `held` before each held frame with how many came before it.
    void run(int gameFrames, const std::function<void(int)>& held = {});

    // One line per physics step: the step and every body's pose and velocities.
    std::vector<std::string> bodies;
    std::int64_t heldFrames() { return sb.engine.heldFrames(); }

private:
    struct Dump;
    std::unique_ptr<Dump> dump_;
};

// The trace file's lines without their frame number (held frames count as frames).
std::vector<std::string> traceWithoutFrames(const std::string& path);

} // namespace replay_test
