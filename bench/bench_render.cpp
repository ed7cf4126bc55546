// Cost of drawing on the software (headless) backend at 1280 x 720: a busy synthetic frame
// (500 sprites, 100 particles, some text), the real sandbox scene, and the sandbox with
// enemies standing off screen; and the heap allocations such frames make.
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "app/Options.h"
#include "app/Session.h"
#include "bench/CountingAllocator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/RegisterComponents.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace engine;

namespace {

// A play-scene-like frame: a camera of size 7 (the game zooms between 9 and 12), bodies of
// stickmen and props of 0.2..1.2 units (15..90 pixels), a few large scenery boxes.
void buildBusyScene(Engine& e) {
    Scene& s = e.scene();
    SceneObject& cam = s.createObject("Main Camera");
    cam.transform().setPosition(Vec3{0, 0, -10});
    cam.addComponent<Camera>().orthographicSize = 7;
    Random rng(3);
    const SpriteShape shapes[] = {SpriteShape::Box, SpriteShape::Circle, SpriteShape::Capsule};
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = s.createObject("sprite " + std::to_string(i));
        o.transform().setPosition(
            Vec3{rng.range(-12.0f, 12.0f), rng.range(-6.5f, 6.5f), rng.range(-1.0f, 1.0f)});
        o.transform().setRotation(rng.range(0.0f, 360.0f));
        auto& r = o.addComponent<SpriteRenderer>();
        bool scenery = i < 10;
        r.shape = scenery ? SpriteShape::Box : shapes[i % 3];
        r.size = scenery ? Vec2{rng.range(3.0f, 8.0f), rng.range(0.5f, 2.0f)}
                         : Vec2{rng.range(0.2f, 1.2f), rng.range(0.2f, 1.2f)};
        r.color = {rng.value(), rng.value(), rng.value(), i % 7 == 0 ? 0.6f : 1.0f};
        r.sortingOrder = rng.range(0, 4);
    }
    SceneObject& fx = s.createObject("sparks");
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.shape = ParticleShape::Sphere;
    ps.maxParticles = 100;
    ps.burstCount = 100;
    ps.startLifetime = 1000; // stays alive for the whole benchmark
    ps.startSpeed = 0;
    ps.radius = 3;
    ps.startSize = 0.15f;
    ps.play();
    const char* lines[] = {"Level 12", "x 3", "120 / 120", "Hit  Kick  Shoot"};
    for (int i = 0; i < 4; ++i) {
        SceneObject& t = s.createObject("text " + std::to_string(i));
        t.transform().setPosition(Vec3{-8.0f + 5.0f * i, 6, 0});
        auto& m = t.addComponent<TextMesh>();
        m.text = lines[i];
        m.characterSize = 0.6f;
        m.sortingOrder = 10;
    }
}

} // namespace

static void BM_DrawBusyFrameSoftware1280x720(benchmark::State& state) {
    std::string err;
    auto image = ImageBackend::create(1280, 720, err);
    if (!image) {
        state.SkipWithError(err.c_str());
        return;
    }
    Engine engine;
    RenderSystem render(engine, *image);
    buildBusyScene(engine);
    render.draw(); // warms the text cache
    std::uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::allocationCount();
        render.draw();
        allocs += bench::allocationCount() - before;
        ++frames;
    }
    state.counters["items"] = static_cast<double>(render.drawOrder().size());
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    engine.shutdown();
}
BENCHMARK(BM_DrawBusyFrameSoftware1280x720)->Unit(benchmark::kMillisecond);

// The same frame without pixels: gathering, sorting and tessellation alone.
static void BM_DrawBusyFrameNoPixels(benchmark::State& state) {
    NullBackend none(1280, 720);
    Engine engine;
    RenderSystem render(engine, none);
    buildBusyScene(engine);
    for (auto _ : state)
        render.draw();
    engine.shutdown();
}
BENCHMARK(BM_DrawBusyFrameNoPixels)->Unit(benchmark::kMillisecond);

namespace {

// The game as a headless run makes it: every subsystem, the content, one scene loaded and
// played for a while so the fighters stand as a player sees them.
struct GameRun {
    engine::Engine engine;
    app::Options options;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<ContentLibrary> content;
    RenderSystem* render = nullptr;

    bool start(const char* scene, std::string& error) {
        static const bool registered = [] {
            app::registerEngineComponents();
            game::registerComponents();
            return true;
        }();
        (void)registered;
        options.headless = true;
        options.mute = true;
        session = std::make_unique<app::Session>(engine, options);
        if (!session->ready())
            return error = "the session did not start", false;
        content = app::loadContent(engine, options);
        if (!content)
            return error = "the content did not load", false;
        if (!engine.loadScene(scene))
            return error = std::string("no scene ") + scene, false;
        render = engine.subsystem<RenderSystem>();
        return render != nullptr || (error = "no render system", false);
    }
    void play(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.runFrame(1 / 60.0f);
    }
    ~GameRun() {
        session.reset(); // stops the objects before the content goes
    }
};

void drawLoop(benchmark::State& state, RenderSystem& render) {
    render.draw(); // warms the caches
    std::uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::allocationCount();
        render.draw();
        allocs += bench::allocationCount() - before;
        ++frames;
    }
    state.counters["items"] = static_cast<double>(render.drawOrder().size());
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}

} // namespace

// The sandbox scene (content/scenes/sandbox.json) after 200 frames, as the headless
// screenshot shows it.
static void BM_DrawSandboxSoftware1280x720(benchmark::State& state) {
    GameRun run;
    std::string err;
    if (!run.start("sandbox", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    run.play(200);
    drawLoop(state, *run.render);
}
BENCHMARK(BM_DrawSandboxSoftware1280x720)->Unit(benchmark::kMillisecond);

// The sandbox with N enemies standing far outside the camera's view: the drawing should
// cost what is on screen, so N = 100 should cost about what N = 0 does.
static void BM_DrawSandboxOffscreenEnemies(benchmark::State& state) {
    GameRun run;
    std::string err;
    if (!run.start("sandbox", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    run.play(200);
    SceneObject* enemy = run.content->findTemplate("templates/fighter/enemy.json");
    if (!enemy) {
        state.SkipWithError("no enemy template");
        return;
    }
    for (int i = 0; i < state.range(0); ++i)
        run.engine.scene().instantiate(
            *enemy, Vec3{200.0f + 3.0f * static_cast<float>(i % 20), 60.0f + 4.0f * (i / 20), 0},
            0);
    run.play(2); // they start and stand up
    drawLoop(state, *run.render);
}
BENCHMARK(BM_DrawSandboxOffscreenEnemies)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

namespace {

// Times the drawing inside the engine's frames: one of these goes in just before the render
// system and one just after.
struct DrawStopwatch : Subsystem {
    DrawStopwatch* start = nullptr; // set on the one that stops
    std::chrono::steady_clock::time_point at;
    std::chrono::steady_clock::duration total{};
    void draw() override {
        at = std::chrono::steady_clock::now();
        if (start)
            total += at - start->at;
    }
};

struct OffscreenRun {
    GameRun run;
    DrawStopwatch before, after;
    // Drawing on a backend that draws nothing, when asked for: the render system made for it
    // takes over the running renderers, and the game's own leaves the frame loop.
    NullBackend nothing;
    std::unique_ptr<RenderSystem> bare;
    RenderSystem* timed = nullptr;

    bool start(int enemies, std::string& error, bool pixels = true) {
        if (!run.start("sandbox", error))
            return false;
        run.play(200);
        SceneObject* enemy = run.content->findTemplate("templates/fighter/enemy.json");
        if (!enemy)
            return error = "no enemy template", false;
        // Rows of 20 on floors of their own, so that they stand and balance through the run
        // instead of falling out of the world.
        for (int row = 0; row * 20 < enemies; ++row) {
            SceneObject& floor = run.engine.scene().createObject("floor");
            floor.transform().setPosition(Vec2{228.5f, 59.5f + 4.0f * static_cast<float>(row)});
            floor.addComponent<BoxCollider>().setSize({64, 1});
        }
        for (int i = 0; i < enemies; ++i)
            run.engine.scene().instantiate(
                *enemy,
                Vec3{200.0f + 3.0f * static_cast<float>(i % 20), 60.0f + 4.0f * (i / 20), 0}, 0);
        run.play(100); // they land and stand up
        after.start = &before;
        run.engine.removeSubsystem(*run.render);
        timed = run.render;
        if (!pixels) {
            bare = std::make_unique<RenderSystem>(run.engine, nothing);
            run.engine.removeSubsystem(*bare);
            timed = bare.get();
        }
        run.engine.addSubsystem(before);
        run.engine.addSubsystem(*timed);
        run.engine.addSubsystem(after);
        return true;
    }
    // A whole frame, of which only the drawing is timed: the fighters have stepped since the
    // last drawing, as in play.
    void playFrame() { run.engine.runFrame(1 / 60.0f); }
    void drawAgain() {
        auto t0 = std::chrono::steady_clock::now();
        timed->draw();
        after.total += std::chrono::steady_clock::now() - t0;
    }
    double drawnMs() const {
        return std::chrono::duration<double, std::milli>(after.total).count();
    }
    ~OffscreenRun() {
        run.engine.removeSubsystem(before);
        run.engine.removeSubsystem(after);
        if (bare) {
            // The game's own render system back in the loop, for the objects to leave it.
            run.engine.removeSubsystem(*bare);
            bare.reset();
            run.engine.addSubsystem(*run.render);
        }
    }
};

} // namespace

// The sandbox without and with N enemies standing off screen (on floors of their own) in one
// program, drawn in turn in blocks of ten frames, so that their ratio is taken on the same
// machine at the same moment. Second argument 0: the same frame drawn again and again
// (nothing moved in between); 1: frames played, the enemies balancing between drawings, only
// the drawing timed.
static void BM_DrawSandboxOffscreenSideBySide(benchmark::State& state) {
    const bool playing = state.range(1) != 0;
    OffscreenRun none, some;
    std::string err;
    if (!none.start(0, err) || !some.start(static_cast<int>(state.range(0)), err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    constexpr int kBlock = 10;
    auto frame = [&](OffscreenRun& r) { playing ? r.playFrame() : r.drawAgain(); };
    for (int i = 0; i < kBlock; ++i) // warms the caches
        frame(none), frame(some);
    none.after.total = some.after.total = {};
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i)
            frame(none);
        for (int i = 0; i < kBlock; ++i)
            frame(some);
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    const double noneMs = none.drawnMs() / frames, someMs = some.drawnMs() / frames;
    state.counters["none_ms"] = noneMs;
    state.counters["some_ms"] = someMs;
    state.counters["ratio"] = noneMs > 0 ? someMs / noneMs : 0;
    state.counters["items"] = static_cast<double>(some.run.render->drawOrder().size());
}
BENCHMARK(BM_DrawSandboxOffscreenSideBySide)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

// What the side-by-side ratio is made of, without the pixels that make it noisy: frames
// played with N enemies standing off screen, the drawing (culling every renderer, sorting
// and tessellating the few in view) timed on a backend that draws nothing; ns_per_renderer
// is that time over the renderers the render system keeps.
static void BM_CullSandboxOffscreenPlayed(benchmark::State& state) {
    OffscreenRun r;
    std::string err;
    if (!r.start(static_cast<int>(state.range(0)), err, false)) {
        state.SkipWithError(err.c_str());
        return;
    }
    constexpr int kBlock = 10;
    for (int i = 0; i < kBlock; ++i) // warms the caches
        r.playFrame();
    r.after.total = {};
    for (auto _ : state)
        for (int i = 0; i < kBlock; ++i)
            r.playFrame();
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    const double drawnMs = r.drawnMs() / frames;
    const double tracked = static_cast<double>(r.timed->trackedCount());
    state.counters["draw_us"] = drawnMs * 1000;
    state.counters["renderers"] = tracked;
    state.counters["ns_per_renderer"] = drawnMs * 1e6 / tracked;
    state.counters["items"] = static_cast<double>(r.timed->drawOrder().size());
}
BENCHMARK(BM_CullSandboxOffscreenPlayed)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
