// Endless mode played by the autopilot, headless and in this process: the play scene started
// at level 0 as the menu's Endless button starts it, run frame by frame (1/60 s) through five
// corridors in a row on three seeds. A death restarts the play scene, as the revive panel's
// "Restart" would (a new corridor, the count of finished ones kept). The run must never go a
// minute of game time without headway: a step further along the corridor, a blow landed on
// an enemy, an enemy fewer, or a new corridor.
#include "app/Autopilot.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/LevelNum.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/flow/WorldVar.h"
#include "tools/harness/HeadlessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDeadFrames = 90; // a dead player lies this long before the restart
constexpr float kStuckLimit = 60;
// Game time for the five corridors, restarts included: about twice the slowest of 40 seeds
// (a death restarts the corridor, and some games hold several in a row).
constexpr float kTimeLimit = 3600;
constexpr float kHeadway = 1; // units further along the corridor that count as headway

struct EndlessRun {
    std::string error;
    int finished = 0; // corridors finished through the exit
    int deaths = 0;
    float time = 0;         // game time, restarts included
    float longestStill = 0; // the longest stretch without headway
    float stillUntil = 0;   // ... and when it ended
    std::vector<float> corridorTimes;
};

// The life left in the enemies' torsos and heads, summed: it goes down when a blow lands.
float enemyLife(engine::Scene& scene) {
    std::vector<game::UnitLife*> lives;
    scene.findObjectsOfType(lives);
    float sum = 0;
    for (auto* l : lives)
        if (l->object().name() != names::Perso && l->MaxHp > 0)
            sum += l->MaxHp;
    return sum;
}

EndlessRun play(unsigned seed, int corridors, float timeLimit) {
    EndlessRun run;
    harness::HeadlessGame game(seed);
    engine::Engine& engine = game.engine();
    engine::Input& input = game.input();
    // RB_ENDLESS_SHOT=FILE@SECONDS saves a 1280x720 frame at that game time.
    const char* shotEnv = std::getenv("RB_ENDLESS_SHOT");
    std::string shotFile;
    float shotAt = -1;
    if (shotEnv) {
        const std::string shot = shotEnv;
        const auto atSign = shot.rfind('@');
        shotFile = shot.substr(0, atSign);
        shotAt = atSign == std::string::npos ? 20 : std::stof(shot.substr(atSign + 1));
    }
    // RB_ENDLESS_CONTENT=DIR plays from another content folder (a variant being tried).
    const char* dir = std::getenv("RB_ENDLESS_CONTENT");
    if (!game.loadContent(dir ? dir : "")) {
        run.error = "the content has problems";
        return run;
    }
    auto start = [&] { return game.startPlay(0, 1); };
    if (!start()) {
        run.error = "the play scene did not start";
        return run;
    }
    auto pilot = std::make_unique<app::Autopilot>(engine, seed);
    input.addSource(*pilot);

    // RB_ENDLESS_TRACE=SECONDS prints the player's place that often.
    const char* trace = std::getenv("RB_ENDLESS_TRACE");
    const float traceEvery = trace ? static_cast<float>(std::atof(trace)) : 0;
    float nextTrace = 0;
    float elapsed = 0, lastHeadway = 0, furthest = -1e9f, corridorStart = 0, life = 0;
    double before = engine.time().time;
    int conseq = 1, enemies = 0, dead = 0;
    auto headway = [&] {
        if (elapsed - lastHeadway > run.longestStill) {
            run.longestStill = elapsed - lastHeadway;
            run.stillUntil = elapsed;
        }
        lastHeadway = elapsed;
    };
    bool shotAsked = false;
    while (elapsed < timeLimit && run.finished < corridors) {
        // Drawing every frame is slow: the renderer joins the run only for the shot.
        if (shotEnv && !shotAsked && elapsed >= shotAt) {
            std::string why;
            if (game.startDrawing(why))
                game.render()->requestScreenshot(shotFile);
            shotAsked = true;
        }
        engine.runFrame(kFrame);
        elapsed += static_cast<float>(engine.time().time - before);
        before = engine.time().time;
        engine::Scene& scene = engine.scene();
        if (game::LevelNum* carrier = game::LevelNum::instance.get();
            carrier && carrier->conseq != conseq) {
            conseq = carrier->conseq;
            ++run.finished;
            run.corridorTimes.push_back(elapsed - corridorStart);
            corridorStart = elapsed;
            furthest = -1e9f;
            headway();
        }
        engine::SceneObject* perso = scene.find(names::Perso);
        auto* body = perso ? perso->getComponentInChildren<game::PlayerDirection>() : nullptr;
        if (body) {
            const float x = body->object().transform().position().x;
            if (x > furthest + kHeadway) {
                furthest = x;
                headway();
            }
        }
        const float nowLife = enemyLife(scene);
        if (nowLife < life - 0.5f || game::WorldVar::Ennemy != enemies)
            headway();
        life = nowLife;
        enemies = game::WorldVar::Ennemy;
        if (elapsed - lastHeadway > run.longestStill) {
            run.longestStill = elapsed - lastHeadway;
            run.stillUntil = elapsed;
        }
        if (traceEvery > 0 && elapsed >= nextTrace && body) {
            nextTrace += traceEvery;
            const engine::Vec3 p = body->object().transform().position();
            std::string others;
            std::vector<game::UnitLife*> lives;
            scene.findObjectsOfType(lives);
            for (auto* l : lives)
                if (l->object().name() != names::Perso && l->MaxHp > 0) {
                    auto* e = l->object().getComponentInChildren<game::PlayerDirection>(true);
                    const engine::Vec3 q = (e ? e->object() : l->object()).transform().position();
                    char one[96];
                    std::snprintf(one, sizeof one, "  %s (%.1f, %.1f) %.0f",
                                  l->object().name().c_str(), q.x, q.y, l->MaxHp);
                    others += one;
                }
            std::vector<game::TriggerAppaMonster*> triggers;
            scene.findObjectsOfType(triggers, true);
            for (auto* t : triggers) {
                const engine::Vec3 q = t->object().transform().position();
                char one[96];
                std::snprintf(one, sizeof one, "  [trigger %.1f, %.1f%s]", q.x, q.y,
                              t->object().activeInHierarchy() ? "" : " off");
                others += one;
            }
            const bool gun = body->ShootButton && body->ShootButton->activeInHierarchy();
            std::printf("  t %6.1f  x %6.1f  y %5.1f  %s life %5.0f  finished %d  enemies %d%s\n",
                        elapsed, p.x, p.y, body->PosArme ? (gun ? "gun " : "arme") : "    ",
                        perso->getComponent<game::UnitLife>()
                            ? perso->getComponent<game::UnitLife>()->MaxHp
                            : 0.0f,
                        run.finished, game::WorldVar::Ennemy, others.c_str());
        }

        game::UnitLife* own = perso ? perso->getComponent<game::UnitLife>() : nullptr;
        if (own && own->MaxHp < 0) {
            if (++dead >= kDeadFrames) {
                dead = 0;
                ++run.deaths;
                input.removeSource(*pilot);
                if (!start()) {
                    run.error = "the play scene did not restart";
                    break;
                }
                pilot = std::make_unique<app::Autopilot>(engine, seed + run.deaths);
                input.addSource(*pilot);
                before = engine.time().time;
                furthest = -1e9f;
                headway();
            }
        } else {
            dead = 0;
        }
    }
    run.time = elapsed;
    input.removeSource(*pilot);
    return run;
}

class EndlessSeed : public testing::TestWithParam<unsigned> {};

TEST_P(EndlessSeed, TheAutopilotFinishesFiveCorridorsInARowNeverAMinuteWithoutHeadway) {
    const unsigned seed = GetParam();
    // RB_ENDLESS_LIMIT=SECONDS tries another time limit (by hand, with the seeds below).
    const char* limit = std::getenv("RB_ENDLESS_LIMIT");
    const EndlessRun r = play(seed, 5, limit ? static_cast<float>(std::atof(limit)) : kTimeLimit);
    ASSERT_TRUE(r.error.empty()) << r.error;
    std::string times;
    for (float t : r.corridorTimes) {
        // Appended in two steps: GCC 12's -O3 warns falsely on " " + std::string.
        times += ' ';
        times += std::to_string(static_cast<int>(std::lround(t)));
    }
    std::printf("endless seed %u: %d corridors in %.0f s (%.1f an hour), %d deaths, longest "
                "stretch without headway %.1f s (until %.0f s); corridor times:%s\n",
                seed, r.finished, r.time, r.time > 0 ? r.finished * 3600 / r.time : 0.0f, r.deaths,
                r.longestStill, r.stillUntil, times.c_str());
    EXPECT_EQ(r.finished, 5) << "in " << r.time << " s with " << r.deaths << " deaths";
    EXPECT_LE(r.longestStill, kStuckLimit);
    RecordProperty("corridors", r.finished);
    RecordProperty("seconds", std::to_string(r.time));
    RecordProperty("deaths", r.deaths);
}

std::string seedName(const testing::TestParamInfo<unsigned>& info) {
    return "Seed" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Endless, EndlessSeed, testing::Values(1u, 2u, 3u), seedName);
// More seeds, for judging by hand how far the three above are from failing: another machine
// can play another game from the same seed (CI's run of seed 2 parted from ours in its third
// corridor), so the three must pass with room to spare. RB_ENDLESS_SEEDS=N adds seeds 4 to N
// (none unless set, so ctest never lists them):
// RB_ENDLESS_SEEDS=40 endless_tests --gtest_filter='MoreSeeds/*'
unsigned lastSeed() {
    const char* n = std::getenv("RB_ENDLESS_SEEDS");
    return n ? static_cast<unsigned>(std::max(3L, std::strtol(n, nullptr, 10))) : 3u;
}

INSTANTIATE_TEST_SUITE_P(MoreSeeds, EndlessSeed, testing::Range(4u, lastSeed() + 1), seedName);

} // namespace
