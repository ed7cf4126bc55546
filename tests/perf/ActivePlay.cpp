#include "tests/perf/ActivePlay.h"

#include "bench/CountingAllocator.h"

#include "app/Autopilot.h"
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/Names.h"
#include "game/RegisterComponents.h"
#include "game/combat/Markers.h"
#include "game/combat/PowerUpListe.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

#include <algorithm>
#include <vector>

namespace perf {

namespace {

// The enemies come in turn, two at a time: a brawler, a gunner with its own gun, a thrower
// and a quick one.
const char* const kRoster[] = {
    "templates/enemies/02-brawler.json",
    "templates/enemies/04-gunner.json",
    "templates/enemies/06-thrower.json",
    "templates/enemies/05-quick.json",
};
constexpr int kEnemiesAtOnce = 2;
constexpr int kSpawnRest = 90;        // frames between two arrivals
constexpr float kSpawnDistance = 12;  // how far from the player a fresh enemy comes in
constexpr float kPlayerFloor = 60;    // the player's life never stays below this
constexpr int kPickUpEvery = 240;     // frames between two life pick-ups set down
constexpr std::size_t kBullets = 512; // room for every pooled bullet of the arena
constexpr std::size_t kFighters = 64;
constexpr int kPooledBullets = 24;

struct Fighter {
    engine::Handle<game::PlayerDirection> controller;
    engine::Handle<game::UnitLife> life;
    float lastLife = 0;
    bool kicking = false, holding = false, dead = false;
};

} // namespace

struct ActivePlay::Parts {
    engine::Engine engine;
    engine::PhysicsWorld physics;
    engine::Input input{engine};
    engine::NullBackend screen;
    engine::RenderSystem render{engine, screen};
    engine::NullAudioBackend speakers;
    engine::AudioSystem audio{engine, speakers};
    std::unique_ptr<engine::ContentLibrary> content;
    std::unique_ptr<app::Autopilot> pilot;
    std::vector<Fighter> fighters;
    std::vector<engine::SceneObject*> roster;
    std::size_t nextEnemy = 0;
    long lastSpawn = -kSpawnRest;
    std::uint64_t spawnAllocations = 0;
    std::vector<engine::SceneObject*> dormant;
    engine::Handle<engine::SceneObject> pickUp;
    bool pickUpOut = false;
    std::vector<game::bullet*> bullets;
    long bulletsFlying = 0;
    PlayCounts counts;
    bool ready = false;

    explicit Parts(std::uint64_t seed) : engine(seed) {}

    void follow(engine::SceneObject& root) {
        Fighter f;
        f.life = root.getComponent<game::UnitLife>();
        f.controller = root.getComponentInChildren<game::PlayerDirection>();
        if (!f.life || !f.controller)
            return;
        f.lastLife = f.life->MaxHp;
        fighters.push_back(f);
    }

    void collectSwitchedOff(engine::SceneObject& o) {
        if (!o.activeSelf())
            dormant.push_back(&o);
        for (engine::SceneObject* child : o.children())
            collectSwitchedOff(*child);
    }

    // Objects kept switched off until play needs them are created (their pools filled,
    // their shapes built, their start run) the first time they come on. Switching them on
    // and off once between two frames (no step sees them) does it while loading.
    void createDormant() {
        for (engine::SceneObject* o : dormant)
            o->setActive(true);
        engine.scene().flushStarts();
        for (auto it = dormant.rbegin(); it != dormant.rend(); ++it)
            (*it)->setActive(false);
        dormant.clear();
    }

    // A fresh enemy, away from the player on the side with more room. Making it is
    // loading, not play: its allocations (the instantiation, its creation and start) are
    // kept apart from the play's.
    void spawn(float playerX) {
        const std::uint64_t before = bench::allocationCount();
        const bool traced = bench::tracingAllocations();
        bench::traceAllocations(false);
        const float x = playerX < 0 ? playerX + kSpawnDistance : playerX - kSpawnDistance;
        engine::Scene& scene = engine.scene();
        const std::size_t rootsBefore = scene.roots().size();
        engine::SceneObject& e =
            scene.instantiate(*roster[nextEnemy % roster.size()], engine::Vec3{x, 0, 0}, 0);
        scene.flushStarts(); // its starting weapon is made here
        ++nextEnemy;
        follow(e);
        // The parts it keeps switched off: kick hitboxes, dust, a blade's trail.
        dormant.clear();
        for (std::size_t i = rootsBefore; i < scene.roots().size(); ++i)
            collectSwitchedOff(*scene.roots()[i]);
        createDormant();
        spawnAllocations += bench::allocationCount() - before;
        bench::traceAllocations(traced);
    }
};

ActivePlay::ActivePlay(std::uint64_t seed) : parts_(std::make_unique<Parts>(seed)) {
    static const bool registered = [] {
        app::registerEngineComponents();
        game::registerComponents();
        return true;
    }();
    (void)registered;
    Parts& p = *parts_;
    p.engine.addSubsystem(p.physics);
    p.content = app::loadContent(p.engine, app::Options{});
    if (!p.content)
        return;
    game::WorldVar::DifficultyLevel = 1;
    if (!p.engine.loadScene("arena"))
        return;
    engine::Scene& scene = p.engine.scene();
    for (const char* path : kRoster) {
        engine::SceneObject* t = p.content->findTemplate(path);
        if (!t)
            return;
        p.roster.push_back(t);
    }
    p.fighters.reserve(kFighters);
    if (engine::SceneObject* perso = scene.find(names::Perso))
        p.follow(*perso);
    // The arena has no bullets of its own: the scene's pool, as the sandbox holds it.
    engine::SceneObject* bulletTemplate = p.content->findTemplate("templates/bullets/bullet.json");
    if (!bulletTemplate)
        return;
    for (int i = 0; i < kPooledBullets; ++i)
        p.dormant.push_back(&scene.instantiate(*bulletTemplate, engine::Vec3{-60, -30, 0}, 0));
    // The arena's weapons: their muzzle flashes and trails.
    std::vector<game::arme*> weapons;
    scene.findObjectsOfType(weapons);
    for (game::arme* w : weapons)
        for (engine::SceneObject* child : w->object().children())
            p.collectSwitchedOff(*child);
    // The hit effects' pooled bursts, used in turn as hits overlap.
    std::vector<game::particle*> bursts;
    scene.findObjectsOfType(bursts, true);
    for (game::particle* b : bursts)
        if (!b->object().activeSelf())
            p.dormant.push_back(&b->object());
    p.createDormant();
    if (auto* list = scene.findObjectOfType<game::PowerUpListe>(true))
        p.pickUp = list->Vie;
    p.bullets.reserve(kBullets);
    p.pilot = std::make_unique<app::Autopilot>(p.engine, seed);
    p.input.addSource(*p.pilot);
    p.ready = p.fighters.size() == 1 && p.pickUp;
}

ActivePlay::~ActivePlay() {
    Parts& p = *parts_;
    p.engine.shutdown();
    p.engine.removeSubsystem(p.physics);
}

bool ActivePlay::ready() const {
    return parts_->ready;
}

std::uint64_t ActivePlay::spawnAllocations() const {
    return parts_->spawnAllocations;
}

const PlayCounts& ActivePlay::counts() const {
    return parts_->counts;
}

void ActivePlay::frame() {
    Parts& p = *parts_;
    PlayCounts& c = p.counts;
    engine::Scene& scene = p.engine.scene();
    game::PlayerDirection* player = nullptr;
    for (Fighter& f : p.fighters)
        if (f.controller && f.controller->Joueur && f.life) {
            player = f.controller.get();
            f.life->MaxHp = std::max(f.life->MaxHp, kPlayerFloor);
            f.lastLife = std::max(f.lastLife, kPlayerFloor);
        }
    // Fighters gone (an enemy's object goes at its final stage) leave the list.
    std::erase_if(p.fighters, [](const Fighter& f) { return !f.controller || !f.life; });
    int living = 0;
    for (const Fighter& f : p.fighters)
        living += !f.controller->Joueur && !f.dead;
    if (player && player->rb2 && living < kEnemiesAtOnce && c.frames - p.lastSpawn >= kSpawnRest) {
        p.spawn(player->rb2->object().transform().position().x);
        p.lastSpawn = c.frames;
    }
    // The life pick-up, set down just ahead of the player now and then.
    if (player && player->rb2 && p.pickUp && !p.pickUp->activeSelf() &&
        c.frames % kPickUpEvery == kPickUpEvery - 1) {
        const engine::Vec3 at = player->rb2->object().transform().position();
        p.pickUp->transform().setPosition(engine::Vec2{at.x, at.y});
        p.pickUp->setActive(true);
    }

    p.engine.runFrame(kFrame);
    ++c.frames;

    for (Fighter& f : p.fighters) {
        game::PlayerDirection* pd = f.controller.get();
        const bool kicking = pd && pd->Kick;
        const bool holding = pd && pd->PosArme;
        c.kicks += kicking && !f.kicking;
        c.takes += holding && !f.holding;
        c.throws += !holding && f.holding;
        f.kicking = kicking;
        f.holding = holding;
        const float life = f.life ? f.life->MaxHp : -1;
        c.hits += life < f.lastLife;
        f.lastLife = life;
        if (life < 0 && !f.dead) {
            f.dead = true;
            ++c.deaths;
        }
    }
    if (p.pickUp) {
        const bool out = p.pickUp->activeSelf();
        c.pickUps += p.pickUpOut && !out;
        p.pickUpOut = out;
    }
    // Bullets: the pools fill when a weapon first fires, so look for them every frame.
    p.bullets.clear();
    scene.findObjectsOfType(p.bullets, true);
    long flying = 0;
    for (const game::bullet* b : p.bullets)
        flying += b->object().activeInHierarchy();
    c.shots += std::max(0L, flying - p.bulletsFlying);
    p.bulletsFlying = flying;
}

} // namespace perf
