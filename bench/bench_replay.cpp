// The knock-out replay's cost: recording one step of every body of the duel arena with 9
// fighters (the player and 8 standing enemies), the arena's step with and without the
// replay object in the scene, and one held frame of the replay drawn at 1280x720 by the
// software renderer, against a frame of the game drawn the same way.
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "bench/CountingAllocator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/RegisterComponents.h"
#include "game/combat/UnitLife.h"
#include "game/flow/WorldVar.h"
#include "game/replay/KnockoutReplay.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the duel arena afresh for each benchmark function and times one operation on it: the
// replay's recording step, a game step, or a drawn frame. The constructor does the loading,
// spawning and settling, so none of that falls in the timed loops. The two flags choose whether
// the replay object and the software renderer exist; without them `replay` and `render` stay null.
struct Arena {
    engine::Engine engine{7};
    engine::PhysicsWorld physics;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::ImageBackend> image;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::ContentLibrary> content;
    std::vector<engine::Handle<game::UnitLife>> lives;
    game::KnockoutReplay* replay = nullptr;

    Arena(bool withReplay, bool drawn) {
        // The library may call a benchmark function several times while it settles the iteration
        // count, and each call makes an Arena; the static keeps registration to once per process.
        static const bool registered = [] {
            app::registerEngineComponents();
            game::registerComponents();
            return true;
        }();
        (void)registered;
        engine.addSubsystem(physics);
        input = std::make_unique<engine::Input>(engine);
        if (drawn) {
            std::string why;
            image = engine::ImageBackend::create(1280, 720, why);
            render = std::make_unique<engine::RenderSystem>(engine, *image);
        }
        content = app::loadContent(engine, app::Options{});
        // A static shared by every Arena in the process, so it is set again before each scene
        // load.
        game::WorldVar::DifficultyLevel = 1;
        engine.loadScene("arena");
        engine::SceneObject* t = content->findTemplate("templates/fighter/enemy.json");
        for (int i = 0; i < 8; ++i) {
            // Two groups with a gap between them: i = 0..3 stand at x = -19, -16, -13, -10 and i =
            // 4..7 at 4, 8, 12, 16.
            const float x = i < 4 ? -19.0f + 3 * i : 4.0f + 4 * (i - 4);
            engine::SceneObject& f = engine.scene().instantiate(*t, engine::Vec3{x, 0, 0}, 0);
            lives.emplace_back(f.getComponent<game::UnitLife>());
        }
        // The player goes in last: BM_FrameDrawn relies on lives[0] being an enemy and
        // lives.back() the player.
        lives.emplace_back(engine.scene().find("Perso")->getComponent<game::UnitLife>());
        if (withReplay)
            replay = &engine.scene()
                          .createObject("Knockout Replay")
                          .addComponent<game::KnockoutReplay>();
        for (int i = 0; i < 250; ++i) // stand up, fill the ring
            step();
    }
    ~Arena() {
        // Shutdown comes first, while content, image and subsystems still exist. Physics is
        // declared after the engine and so destroyed before it, hence its removal here.
        engine.shutdown();
        render.reset();
        input.reset();
        engine.removeSubsystem(physics);
    }
    void step() {
        for (auto& l : lives)
            if (l)
                l->MaxHp = 1e9f;
        engine.runFrame(0.02f);
    }
};

void counters(benchmark::State& state, std::uint64_t before) {
    // An average: 3000 allocations over 1000 iterations show as 3. Call it after the loop, when
    // the iteration count is final.
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}

void BM_ReplayRecordStep(benchmark::State& state) {
    Arena arena(true, false);
    const std::uint64_t before = bench::allocationCount();
    // Calls the recorder directly; no physics runs in between, so the bodies stay where they were.
    for (auto _ : state)
        arena.replay->onPhysicsStep();
    counters(state, before);
    state.counters["bodies"] = arena.replay->ring().trackCount();
}

void BM_ArenaStep(benchmark::State& state) {
    Arena arena(state.range(0) != 0, false);
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        arena.step();
    counters(state, before);
}

void BM_FrameDrawn(benchmark::State& state) {
    // Argument 1 draws the held replay, 0 the running game.
    const bool held = state.range(0) != 0;
    Arena arena(true, true);
    if (held) {
        arena.replay->skipAfter = 1e6f; // nothing ends it while measured
        arena.replay->speed = 1e-6f;
        arena.replay->play(arena.lives[0].get(), arena.lives.back().get());
        // One frame before the count starts keeps the replay's first frame out of the figures.
        arena.engine.runFrame(0.02f);
    }
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        if (held)
            arena.engine.runFrame(0.02f);
        else
            arena.step();
    }
    counters(state, before);
}

} // namespace

BENCHMARK(BM_ReplayRecordStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
