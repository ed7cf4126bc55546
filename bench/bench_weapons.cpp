// One physics step of the armoury scene with ten more fighters, each holding a rapid rifle
// that fires without pause (every fifth step, the rifle's reload), about 200 bullets in
// flight at any time: its time, the heap allocations it makes, and the same step under the
// world's three continuous-collision modes, with the slowest step against the median.
#include "bench/CountingAllocator.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "game/RegisterComponents.h"
#include "game/fighter/PlayerDirection.h"
#include "game/weapons/WeaponHold.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kFighters = 10;
constexpr int kPoolPerGun = 24; // a rifle fires every 5th step and a bullet lives 100 steps

// The game without drawing or sound: physics, input, the content and the armoury scene,
// stepped one fixed step per frame.
struct ArmedScene {
    Engine engine{1};
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<Input> input;
    std::unique_ptr<ContentLibrary> content;
    std::vector<game::arme*> guns;
    std::vector<Handle<SceneObject>> bullets;

    bool start(std::string& error) {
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
        auto settings = loadPhysicsSettings(folder + "/physics.json");
        if (!settings.ok())
            return error = "physics.json did not load", false;
        physics = std::make_unique<PhysicsWorld>(*settings.settings);
        engine.addSubsystem(*physics);
        input = std::make_unique<Input>(engine);
        ContentOptions options;
        options.layerNames.assign(settings.settings->layerNames.begin(),
                                  settings.settings->layerNames.end());
        content = std::make_unique<ContentLibrary>(engine, options);
        FolderSource source(folder);
        if (!content->load(source))
            return error = "the content did not load", false;
        content->registerScenes(engine);
        if (!engine.loadScene("armoury"))
            return error = "no armoury scene", false;
        SceneObject* enemy = content->findTemplate("templates/fighter/enemy.json");
        SceneObject* rifle = content->findTemplate("templates/weapons/rifle.json");
        SceneObject* bullet = content->findTemplate("templates/bullets/bullet.json");
        if (!enemy || !rifle || !bullet)
            return error = "a template is missing", false;

        // Past the rack, on the open floor of the hall, 2.5 units apart.
        Scene& s = engine.scene();
        std::vector<game::PlayerDirection*> holders;
        for (int i = 0; i < kFighters; ++i) {
            SceneObject& f = s.instantiate(*enemy, Vec3{-68.0f + 2.5f * i, 0, 0}, 0);
            holders.push_back(f.getComponentInChildren<game::PlayerDirection>());
            SceneObject& r = s.instantiate(*rifle, Vec3{-68.0f + 2.5f * i, 1, 0}, 0);
            guns.push_back(r.getComponent<game::arme>());
        }
        for (int i = 0; i < kFighters * kPoolPerGun; ++i)
            bullets.emplace_back(s.instantiate(*bullet, Vec3{-20, -30, 0}, 0));
        // The mirror trap's turret would shoot its enemy dead in a long run; a death is a
        // one-off of the fighter's, not part of a steady armed step.
        if (SceneObject* trap = s.findIncludingInactive("Tourelle Miroir"))
            trap->setActive(false);
        run(2); // everything starts
        for (int i = 0; i < kFighters; ++i) {
            if (!holders[i] || !guns[i] || !game::weaponHold::take(*holders[i], *guns[i]))
                return error = "a fighter could not take its rifle", false;
            game::arme& gun = *guns[i];
            gun.munition = 1 << 30;
            // Steeply up and a little forward: the shots fly their whole life in the open.
            gun.direction = Vec2{0.15f, 1}.normalized();
            gun.BulletStock.assign(bullets.begin() + i * kPoolPerGun,
                                   bullets.begin() + (i + 1) * kPoolPerGun);
        }
        return true;
    }

    void step() {
        for (game::arme* g : guns)
            g->Shoot = true; // the trigger held down
        engine.runFrame(0.02f);
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            step();
    }
    int alive() const {
        int n = 0;
        for (const Handle<SceneObject>& b : bullets)
            n += b ? 1 : 0;
        return n;
    }
    int inFlight() const {
        int n = 0;
        for (const Handle<SceneObject>& b : bullets)
            n += b && b->activeSelf() ? 1 : 0;
        return n;
    }
    ~ArmedScene() { engine.shutdown(); }
};

void armedStep(benchmark::State& state, ContinuousMode mode) {
    ArmedScene scene;
    std::string error;
    if (!scene.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    scene.physics->setContinuousMode(mode);
    // The pools cycle (as many shots leave as vanish) and every periodic call of the scene
    // (the homing bodies' swerve at 3 s, their straightening at 7 s) has run once.
    scene.run(400);
    std::vector<double> times;
    times.reserve(1 << 20);
    std::uint64_t allocs = 0, steps = 0;
    int flying = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        scene.step();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += bench::allocationCount() - before;
        if (times.size() < times.capacity())
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++steps;
        flying += scene.inFlight();
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    state.counters["allocs/step"] = static_cast<double>(allocs) / static_cast<double>(steps);
    state.counters["bullets"] = static_cast<double>(flying) / static_cast<double>(steps);
    state.counters["median_us"] = median;
    state.counters["pool"] = scene.alive();
    state.counters["max/median"] = median > 0 ? times.back() / median : 0;
}

} // namespace

static void BM_ArmedStepSweep(benchmark::State& state) {
    armedStep(state, ContinuousMode::Sweep);
}
static void BM_ArmedStepBox2DBullets(benchmark::State& state) {
    armedStep(state, ContinuousMode::Box2DBullets);
}
static void BM_ArmedStepNone(benchmark::State& state) {
    armedStep(state, ContinuousMode::None);
}
BENCHMARK(BM_ArmedStepSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmedStepBox2DBullets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmedStepNone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
