// The enemy AI's cost: a physics step of the duel arena with 8 fighters driven by the AI,
// against the same 8 fighters standing without it (the rig's dormant AI), and the heap
// allocations of a steady AI step. Lives are made endless so that nobody dies mid-run.
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "bench/CountingAllocator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/RegisterComponents.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Arena {
    engine::Engine engine{7};
    engine::PhysicsWorld physics;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::ContentLibrary> content;
    std::vector<engine::Handle<game::UnitLife>> lives;

    explicit Arena(const char* fighterTemplate) {
        static const bool registered = [] {
            app::registerEngineComponents();
            game::registerComponents();
            return true;
        }();
        (void)registered;
        engine.addSubsystem(physics);
        input = std::make_unique<engine::Input>(engine);
        content = app::loadContent(engine, app::Options{});
        game::WorldVar::DifficultyLevel = 1;
        engine.loadScene("arena");
        engine::SceneObject* t = content->findTemplate(fighterTemplate);
        for (int i = 0; i < 8; ++i) {
            const float x = i < 4 ? -19.0f + 3 * i : 4.0f + 4 * (i - 4);
            engine::SceneObject& f = engine.scene().instantiate(*t, engine::Vec3{x, 0, 0}, 0);
            lives.emplace_back(f.getComponent<game::UnitLife>());
        }
        lives.emplace_back(engine.scene().find("Perso")->getComponent<game::UnitLife>());
        // Stand up, start fighting, and make every kick hitbox and hit effect once: their
        // first use creates them and fills their pools, which is loading, not play.
        for (int i = 0; i < 1500; ++i)
            step();
    }
    ~Arena() {
        engine.shutdown();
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

void stepArena(benchmark::State& state, const char* fighterTemplate) {
    Arena arena(fighterTemplate);
    const std::uint64_t before = bench::allocationCount();
    const bool trace = std::getenv("BENCH_AI_TRACE") != nullptr;
    bench::traceAllocations(trace);
    for (auto _ : state)
        arena.step();
    bench::traceAllocations(false);
    if (trace)
        bench::printAllocationTraces(stderr);
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}

void BM_ArenaStep8Standing(benchmark::State& state) {
    stepArena(state, "templates/fighter/enemy.json");
}
void BM_ArenaStep8Ai(benchmark::State& state) {
    stepArena(state, "templates/enemies/02-brawler.json");
}

// The AI's own work: one state pick and one fight tick of each of the 8 AIs (their
// schedules run about one call per AI every 0.6 s, so a step sees a few per cent of this).
void BM_AiDecisions8(benchmark::State& state) {
    Arena arena("templates/enemies/02-brawler.json");
    std::vector<game::EnnemyDirection*> ais;
    for (auto& l : arena.lives)
        if (auto* ai = l->object().getComponentInChildren<game::EnnemyDirection>();
            ai && ai->DirControl)
            ais.push_back(ai);
    for (auto* ai : ais)
        ai->cancelInvoke();
    const std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        for (auto* ai : ais) {
            ai->AttackPrep = false;
            ai->ChangeStateAi();
            ai->FightSchema();
            ai->cancelInvoke("PunchState");
        }
        // Hands the cancelled attacks back to the scheduler, as a frame would.
        arena.engine.scene().runScheduledCalls(arena.engine.time().time);
    }
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_AiDecisions8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaStep8Standing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaStep8Ai)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
