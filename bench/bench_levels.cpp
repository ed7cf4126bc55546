// The thirty levels with the real content: building each level's layout (the generator's
// instantiation up to the first physics step after it), and for the busiest level the whole
// step (every component and the physics) against the physics step alone of the same scene,
// and its 1280x720 frame on the software backend.
#include "CountingAllocator.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"
#include "engine/input/Input.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/RegisterComponents.h"
#include "game/flow/GameManag.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/TriggerAppaMonster.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Level 30 is the gauntlet: the most enemies, pieces and bodies of the course.
constexpr int kBusiestLevel = 30;

// The game as a headless run has it, without sound, optionally drawing into an image.
struct Game {
    Engine engine{1};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Input> input;
    std::unique_ptr<ContentLibrary> content;
    std::unique_ptr<RenderBackend> image;
    std::unique_ptr<RenderSystem> render;
    std::filesystem::path dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<game::GameSettings> settings;

    Game(int level, bool draw) {
        setLogSink([](std::string_view) {});
        static const bool registered = [] {
            registerRenderComponents();
            registerAudioComponents();
            registerInputComponents();
            registerPhysicsComponents();
            game::registerComponents();
            return true;
        }();
        (void)registered;
        const std::string folder = RB_CONTENT_DIR;
        auto ps = loadPhysicsSettings(folder + "/physics.json");
        physics = std::make_unique<PhysicsWorld>(ps.settings.value_or(PhysicsSettings{}));
        engine.addSubsystem(*physics);
        input = std::make_unique<Input>(engine);
        if (draw) {
            std::string err;
            image = ImageBackend::create(1280, 720, err);
            if (image)
                render = std::make_unique<RenderSystem>(engine, *image);
        }
        ContentOptions options;
        if (ps.settings)
            options.layerNames.assign(ps.settings->layerNames.begin(),
                                      ps.settings->layerNames.end());
        content = std::make_unique<ContentLibrary>(engine, options);
        FolderSource source(folder);
        if (!content->load(source))
            std::abort();
        content->registerScenes(engine);
        std::string tmpl = (std::filesystem::temp_directory_path() / "rb-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        store = std::make_unique<SettingsStore>(dir);
        settings = std::make_unique<game::GameSettings>(engine, *store);
        engine.loadScene(0);
        game::findGameManag(engine.scene())->level = level;
        engine.loadScene(1);
    }
    ~Game() {
        engine.shutdown();
        render.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void step() { engine.runFrame(engine.time().fixedDeltaTime); }
    // The layout built, every spawn trigger released at once (the most a player can have
    // on the map), and the fighters given time to land and stand.
    void fillWithEveryEnemy() {
        for (int i = 0; i < 20; ++i)
            step();
        std::vector<game::TriggerAppaMonster*> triggers;
        engine.scene().findObjectsOfType(triggers);
        for (auto* t : triggers)
            t->Production = true;
        for (int i = 0; i < 150; ++i)
            step();
    }
};

// From the generator's instantiation of level N to the first physics step of its layout.
void BM_LevelLoad(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)), false);
    g.step(); // the generator starts; its own scheduled build is left to the loop below
    auto* gen = g.engine.scene().findObjectOfType<game::LevelGenerator>();
    if (!gen) {
        state.SkipWithError("no level generator in the play scene");
        return;
    }
    gen->cancelInvoke();
    int bodies = 0;
    for (auto _ : state) {
        gen->InstantiateLevel();
        g.step();
        state.PauseTiming();
        bodies = g.physics->bodyCount();
        if (engine::SceneObject* built = gen->built())
            g.engine.scene().destroy(*built);
        g.step();
        state.ResumeTiming();
    }
    state.counters["bodies"] = bodies;
}
BENCHMARK(BM_LevelLoad)->DenseRange(1, 30)->Unit(benchmark::kMillisecond);

// The busiest level with every enemy released and standing: the whole step and
// the physics world's step alone, timed side by side in the same run, and their ratio.
void BM_BusiestLevelStepAgainstPhysics(benchmark::State& state) {
    Game g(kBusiestLevel, false);
    g.fillWithEveryEnemy();
    using Clock = std::chrono::steady_clock;
    double whole = 0, physicsOnly = 0;
    const float dt = g.engine.time().fixedDeltaTime;
    for (auto _ : state) {
        const auto a = Clock::now();
        g.step();
        const auto b = Clock::now();
        g.physics->stepWorld(dt);
        const auto c = Clock::now();
        whole += std::chrono::duration<double, std::micro>(b - a).count();
        physicsOnly += std::chrono::duration<double, std::micro>(c - b).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["whole_us"] = whole / n;
    state.counters["physics_us"] = physicsOnly / n;
    state.counters["ratio"] = physicsOnly > 0 ? whole / physicsOnly : 0;
    state.counters["bodies"] = g.physics->bodyCount();
}
BENCHMARK(BM_BusiestLevelStepAgainstPhysics)->Unit(benchmark::kMicrosecond);

// The busiest level's 1280x720 frame on the software backend, every enemy released.
void BM_BusiestLevelDrawSoftware1280x720(benchmark::State& state) {
    Game g(kBusiestLevel, true);
    if (!g.render) {
        state.SkipWithError("no software backend");
        return;
    }
    g.fillWithEveryEnemy();
    g.render->draw(); // warms the caches
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationCount();
        g.render->draw();
        allocs += bench::allocationCount() - before;
    }
    state.counters["items"] = static_cast<double>(g.render->drawOrder().size());
    state.counters["allocs/frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusiestLevelDrawSoftware1280x720)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
