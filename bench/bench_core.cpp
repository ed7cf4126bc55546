// Costs of the engine core: step dispatch, lookups, instantiation, and the allocations of
// a steady-state frame.
#include "bench/CountingAllocator.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

class Ticker : public Component {
public:
    float value = 0;
    Handle<SceneObject> target;
    static void describe(FieldTable<Ticker>& t) {
        t.field("value", &Ticker::value).field("target", &Ticker::target);
    }
    void onPhysicsStep() override { value += 1.0f; }
};

const bool registered = [] {
    ComponentRegistry::global().add<Ticker>("Ticker");
    return true;
}();

void fill(Scene& scene, int n) {
    for (int i = 0; i < n; ++i)
        scene.createObject("object " + std::to_string(i)).addComponent<Ticker>();
}

} // namespace

// One physics step's callbacks over 10 000 components.
static void BM_PhysicsStepDispatch(benchmark::State& state) {
    Engine engine;
    fill(engine.scene(), static_cast<int>(state.range(0)));
    engine.runFrame(0.02f); // starts everything
    for (auto _ : state)
        engine.scene().dispatchPhysicsStep();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStepDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_FindByName(benchmark::State& state) {
    Engine engine;
    fill(engine.scene(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.scene().find("object 9999"));
}
BENCHMARK(BM_FindByName)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
    Engine engine;
    Scene templates(engine);
    templates.setDormant(true);
    SceneObject& root = templates.createObject("Fighter");
    SceneObject* parent = &root;
    for (int i = 0; i < 19; ++i) {
        SceneObject& o =
            templates.createObject("part " + std::to_string(i), i % 3 ? parent : &root);
        o.addComponent<Ticker>().target = Handle<SceneObject>(root);
        parent = &o;
    }
    for (auto _ : state) {
        SceneObject& copy = engine.scene().instantiate(root, Vec3{1, 2, 0}, 0);
        state.PauseTiming();
        engine.scene().destroy(copy);
        engine.scene().freeDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate20ObjectTemplate)->Unit(benchmark::kMicrosecond);

// A steady-state frame (one physics step) must not touch the heap.
static void BM_SteadyFrameAllocations(benchmark::State& state) {
    Engine engine;
    fill(engine.scene(), 1000);
    auto& t = engine.scene().find("object 0")->addComponent<Ticker>();
    t.invokeRepeating("tick", 0, 0.02f, [&t] { t.value += 1; });
    for (int i = 0; i < 10; ++i)
        engine.runFrame(0.02f);
    std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        engine.runFrame(0.02f);
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// A component that schedules a one-shot call every step, as a hitbox does on each contact.
class Rescheduler : public Component {
public:
    int calls = 0;
    void onPhysicsStep() override {
        invoke("ResetCoup", 0.1f, [this] { ++calls; });
    }
};

static void BM_SteadyOneShotSchedulingAllocations(benchmark::State& state) {
    Engine engine;
    engine.scene().createObject("kicker").addComponent<Rescheduler>();
    for (int i = 0; i < 50; ++i)
        engine.runFrame(0.02f);
    std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        engine.runFrame(0.02f);
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyOneShotSchedulingAllocations)->Unit(benchmark::kMicrosecond);

namespace {

// What a fighter's parts ask of the engine every frame: steps, frames, after-frames.
class Limb : public Component {
public:
    float value = 0;
    void onPhysicsStep() override { value += 1.0f; }
    void onFrame() override { value *= 0.5f; }
    void onAfterFrame() override { value -= 0.25f; }
};

// A component that only holds data: scenery, markers, settings.
class Marker : public Component {
public:
    int id = 0;
};

} // namespace

// One frame of the engine's own work (input, dispatch, scheduled calls, after-frame; no
// physics world, no drawing) for one fighter-sized set of components, beside N idle
// objects: scenery with components that have no callbacks, a pool of switched-off objects
// whose components would run, and disabled components on active objects. The cost should
// follow what takes part, so N = 10 000 should cost about what N = 0 does.
static void BM_EngineFrameBesideIdleObjects(benchmark::State& state) {
    Engine engine;
    Input input(engine);
    Scene& s = engine.scene();
    s.createObject("Joystick").addComponent<Joystick>();
    SceneObject& fighter = s.createObject("fighter");
    for (int i = 0; i < 20; ++i)
        s.createObject("limb " + std::to_string(i), &fighter).addComponent<Limb>();
    auto& timer = fighter.addComponent<Limb>();
    timer.invokeRepeating("Tick", 0, 0.1f, [&timer] { timer.value += 1; });
    const int idle = static_cast<int>(state.range(0));
    SceneObject& pool = s.createObject("pool");
    pool.setActive(false);
    for (int i = 0; i < idle; ++i) {
        switch (i % 3) {
        case 0:
            s.createObject("scenery " + std::to_string(i)).addComponent<Marker>().id = i;
            break;
        case 1:
            s.createObject("pooled " + std::to_string(i), &pool).addComponent<Limb>();
            break;
        default:
            s.createObject("switched off " + std::to_string(i))
                .addComponent<Limb>()
                .setEnabled(false);
            break;
        }
    }
    for (int i = 0; i < 10; ++i)
        engine.runFrame(1 / 60.0f);
    std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        engine.runFrame(1 / 60.0f);
    state.counters["allocs/frame"] = static_cast<double>(bench::allocationCount() - before) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_EngineFrameBesideIdleObjects)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
