// Game flow: building a level's layout (the generator's instantiation up to the first
// physics step after it) and reloading the play scene (the load up to its first step), with
// the real content: the play scene, the elevators, level 1.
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
#include "game/Names.h"
#include "game/RegisterComponents.h"
#include "game/flow/GameManag.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LevelGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace engine;

namespace {

// The game as a headless run has it, at level 1, without drawing or sound.
struct Game {
    Engine engine{1};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Input> input;
    std::unique_ptr<ContentLibrary> content;
    std::filesystem::path dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<game::GameSettings> settings;

    Game() {
        setLogSink([](std::string_view) {});
        registerRenderComponents();
        registerAudioComponents();
        registerInputComponents();
        registerPhysicsComponents();
        game::registerComponents();
        const std::string folder = RB_CONTENT_DIR;
        auto ps = loadPhysicsSettings(folder + "/physics.json");
        physics = std::make_unique<PhysicsWorld>(ps.settings.value_or(PhysicsSettings{}));
        engine.addSubsystem(*physics);
        input = std::make_unique<Input>(engine);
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
        game::findGameManag(engine.scene())->level = 1;
    }
    ~Game() {
        engine.shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void step() { engine.runFrame(engine.time().fixedDeltaTime); }
};

// From the generator's instantiation of level 1 to the first physics step of the built
// layout.
void BM_LevelLoad(benchmark::State& state) {
    Game g;
    g.engine.loadScene(1);
    g.step(); // the generator starts; its own scheduled build is left to the loop below
    auto* gen = g.engine.scene().findObjectOfType<game::LevelGenerator>();
    gen->cancelInvoke();
    for (auto _ : state) {
        gen->InstantiateLevel();
        g.step();
        state.PauseTiming();
        g.engine.scene().destroy(*gen->built());
        g.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// A reload of the play scene (the exit's or "Restart"'s): everything that does not survive
// goes, the scene is built again, and its first step runs.
void BM_PlaySceneReload(benchmark::State& state) {
    Game g;
    g.engine.loadScene(1);
    for (int i = 0; i < 10; ++i)
        g.step(); // the level is built: the reload has a whole level to take down
    for (auto _ : state) {
        g.engine.loadScene(1);
        g.step();
        state.PauseTiming();
        for (int i = 0; i < 6; ++i)
            g.step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlaySceneReload)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
