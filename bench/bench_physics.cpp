// Cost of the physics layer: N standing ragdolls (14 bodies, 13 limited hinges each) stepped
// through the engine, and the same ragdolls built and stepped directly on Box2D with the
// same settings. Both keep their two torso bodies upright with a turn to 0 degrees each
// step, as the fighters' balance does, so the ragdolls stand and stay awake. Then the cost of
// keeping fast bodies from passing through things: 10 ragdolls and 200 bullets in flight, in
// each continuous mode.
#include "bench/CountingAllocator.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/RagdollFixture.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpacing = 2.0f;
const Vec2 kGravity{0, -8};

float groundWidth(int n) {
    return static_cast<float>(n) * kSpacing + 20;
}
Vec2 placeOf(int i, int n) {
    return {(static_cast<float>(i) - static_cast<float>(n) * 0.5f) * kSpacing, 0.005f};
}

// ---- through the engine

struct OurScene {
    Engine engine;
    PhysicsWorld physics;
    std::vector<ragdoll::Built> ragdolls;

    explicit OurScene(int n) {
        engine.addSubsystem(physics);
        physics.setGravity(kGravity);
        SceneObject& ground = engine.scene().createObject("ground");
        ground.transform().setPosition(Vec2{0, -0.5f});
        ground.addComponent<BoxCollider>().setSize({groundWidth(n), 1});
        for (int i = 0; i < n; ++i)
            ragdolls.push_back(ragdoll::build(engine.scene(), placeOf(i, n)));
    }
    ~OurScene() { engine.shutdown(); }

    void step() {
        for (auto& r : ragdolls) {
            r.bodies[0]->moveRotation(0);
            r.bodies[1]->moveRotation(0);
        }
        engine.runFrame(kStep);
    }
};

// ---- directly on Box2D

struct RawScene {
    b2World world{b2Vec2(kGravity.x, kGravity.y)};
    struct Balanced {
        b2Body* body;
        float saved;
    };
    std::vector<Balanced> torsos;
    PhysicsSettings settings; // the same iterations as the engine's world

    explicit RawScene(int n) {
        world.SetContinuousPhysics(false); // as the engine's world
        b2BodyDef gd;
        gd.position.Set(0, -0.5f);
        b2PolygonShape gs;
        gs.SetAsBox(groundWidth(n) * 0.5f, 0.5f);
        b2FixtureDef gf;
        gf.shape = &gs;
        gf.friction = 0.4f; // a collider's default, as the engine's ground has
        world.CreateBody(&gd)->CreateFixture(&gf);
        for (int i = 0; i < n; ++i)
            build(placeOf(i, n), static_cast<int16>(-(i + 1)));
        torsos.reserve(static_cast<std::size_t>(n) * 2);
    }

    void build(Vec2 origin, int16 group) {
        std::vector<b2Body*> made;
        for (const ragdoll::Part& p : ragdoll::parts()) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(origin.x + p.center.x, origin.y + p.center.y);
            bd.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&bd);
            b2FixtureDef fd;
            fd.density = 1;
            fd.friction = 0.4f;
            fd.filter.groupIndex = group; // a ragdoll never meets itself
            auto addBox = [&](float hx, float hy, b2Vec2 c) {
                b2PolygonShape s;
                s.SetAsBox(hx, hy, c, 0);
                fd.shape = &s;
                b->CreateFixture(&fd);
            };
            auto addCircle = [&](float r, b2Vec2 c) {
                b2CircleShape s;
                s.m_radius = r;
                s.m_p = c;
                fd.shape = &s;
                b->CreateFixture(&fd);
            };
            switch (p.shape) {
            case ragdoll::Shape::Box:
                addBox(p.size.x * 0.5f, p.size.y * 0.5f, b2Vec2(0, 0));
                break;
            case ragdoll::Shape::Circle:
                addCircle(p.size.x * 0.5f, b2Vec2(0, 0));
                break;
            case ragdoll::Shape::Capsule: {
                float r = p.size.x * 0.5f, half = p.size.y * 0.5f - r;
                addBox(r, half, b2Vec2(0, 0));
                addCircle(r, b2Vec2(0, half));
                addCircle(r, b2Vec2(0, -half));
                break;
            }
            }
            b2MassData md;
            b->GetMassData(&md);
            md.I *= p.mass / md.mass;
            md.mass = p.mass;
            b->SetMassData(&md);
            if (p.parent >= 0) {
                b2RevoluteJointDef jd;
                jd.Initialize(made[static_cast<std::size_t>(p.parent)], b,
                              b2Vec2(origin.x + p.anchor.x, origin.y + p.anchor.y));
                jd.enableLimit = true;
                jd.lowerAngle = p.lower * kDegToRad;
                jd.upperAngle = p.upper * kDegToRad;
                world.CreateJoint(&jd);
            }
            made.push_back(b);
        }
        torsos.push_back({made[0], 0});
        torsos.push_back({made[1], 0});
    }

    void step() {
        // The same turn to upright that the engine's move performs.
        for (auto& t : torsos) {
            t.saved = t.body->GetAngularVelocity();
            t.body->SetAngularVelocity(-t.body->GetAngle() / kStep *
                                       (1 + kStep * t.body->GetAngularDamping()));
            t.body->SetAwake(true);
        }
        world.Step(kStep, settings.velocityIterations, settings.positionIterations);
        for (auto& t : torsos)
            t.body->SetAngularVelocity(t.saved);
    }
};

constexpr int kWarmUpSteps = 100; // two seconds: the ragdolls have settled

} // namespace

static void BM_RagdollsEngine(benchmark::State& state) {
    OurScene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i)
        scene.step();
    std::uint64_t before = bench::allocationCount();
    for (auto _ : state)
        scene.step();
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
    state.counters["bodies"] = scene.physics.bodyCount();
    state.counters["contacts"] = scene.physics.touchingContactCount();
}
BENCHMARK(BM_RagdollsEngine)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

static void BM_RagdollsRawBox2D(benchmark::State& state) {
    RawScene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i)
        scene.step();
    for (auto _ : state)
        scene.step();
    state.counters["bodies"] = scene.world.GetBodyCount() - 1;
    int touching = 0;
    for (const b2Contact* c = scene.world.GetContactList(); c; c = c->GetNext())
        touching += c->IsTouching() ? 1 : 0;
    state.counters["contacts"] = touching;
}
BENCHMARK(BM_RagdollsRawBox2D)->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// Both scenes in one program, stepped in turn, blocks of ten steps each: the ratio of their
// times is taken while the machine is the same for both, which separate runs of the two
// benchmarks above do not give on a shared machine.
static void BM_RagdollsSideBySide(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OurScene ours(n);
    RawScene raw(n);
    for (int i = 0; i < kWarmUpSteps; ++i) {
        ours.step();
        raw.step();
    }
    constexpr int kBlock = 10;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    // Box2D's own step inside each, by its profile: what is left of ours is the layer's.
    double oursBox2DMs = 0, rawBox2DMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            ours.step();
            oursBox2DMs += ours.physics.lastBox2DStepMilliseconds();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            raw.step();
            rawBox2DMs += raw.world.GetProfile().step;
        }
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    const double steps = static_cast<double>(state.iterations()) * kBlock;
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / steps;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
    state.counters["ours_us"] = oursUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = rawUs > 0 ? oursUs / rawUs : 0;
    state.counters["ours_box2d_us"] = oursBox2DMs * 1000 / steps;
    state.counters["raw_box2d_us"] = rawBox2DMs * 1000 / steps;
    // Our layer's own time a step, and the raw scene's besides Box2D's step (its turns).
    state.counters["layer_us"] = oursUs - oursBox2DMs * 1000 / steps;
    state.counters["raw_rest_us"] = rawUs - rawBox2DMs * 1000 / steps;
}
BENCHMARK(BM_RagdollsSideBySide)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

namespace {

// 10 standing ragdolls and 200 small fast bodies flying over them in rows, wrapped round to
// the left edge when they leave on the right, so that every step has them all in flight.
struct BulletScene : OurScene {
    static constexpr int kBullets = 200;
    static constexpr int kBulletLayer = 15;
    static constexpr float kSpeed = 300;
    std::vector<RigidBody*> bullets;
    float left = 0, right = 0;

    explicit BulletScene(ContinuousMode mode) : OurScene(10) {
        physics.setContinuousMode(mode);
        physics.setLayersCollide(kBulletLayer, kBulletLayer, false);
        physics.setLayersCollide(kBulletLayer, 9, false);
        right = groundWidth(10) * 0.5f;
        left = -right;
        for (int i = 0; i < kBullets; ++i) {
            SceneObject& o = engine.scene().createObject("bullet");
            o.setLayer(kBulletLayer);
            const float x = left + (right - left) * static_cast<float>(i % 20) / 20.0f;
            o.transform().setPosition(Vec2{x, 3.0f + 0.25f * static_cast<float>(i / 20)});
            auto& rb = o.addComponent<RigidBody>();
            rb.setMass(0.01f);
            rb.setGravityScale(0);
            rb.setFastBody(true);
            o.addComponent<CircleCollider>().setRadius(0.05f);
            bullets.push_back(&rb);
        }
        for (RigidBody* rb : bullets)
            rb->setVelocity({kSpeed, 0});
    }

    void fly() {
        for (RigidBody* rb : bullets) {
            Vec2 p = rb->position();
            if (p.x > right) {
                rb->setPosition({left, p.y});
                rb->setVelocity({kSpeed, 0});
            }
        }
        step();
    }
};

} // namespace

static void BM_FastBodies(benchmark::State& state) {
    const auto mode = static_cast<ContinuousMode>(state.range(0));
    BulletScene scene(mode);
    for (int i = 0; i < kWarmUpSteps; ++i)
        scene.fly();
    std::vector<double> times;
    times.reserve(1 << 20);
    std::uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.fly();
        auto t1 = std::chrono::steady_clock::now();
        if (times.size() < times.capacity())
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    state.counters["median_us"] = median;
    state.counters["max_over_median"] = median > 0 ? times.back() / median : 0;
    state.counters["p999_over_median"] =
        median > 0 ? times[std::min(times.size() - 1, times.size() * 999 / 1000)] / median : 0;
    state.SetLabel(mode == ContinuousMode::Sweep          ? "sweep"
                   : mode == ContinuousMode::Box2DBullets ? "box2d-bullets"
                                                          : "none");
}
BENCHMARK(BM_FastBodies)
    ->Arg(static_cast<int>(ContinuousMode::Sweep))
    ->Arg(static_cast<int>(ContinuousMode::Box2DBullets))
    ->Arg(static_cast<int>(ContinuousMode::None))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
