#include "tests/levels/LevelPlay.h"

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
#include "game/flow/WorldVar.h"
#include "game/weapons/bullet.h"
#include "tools/harness/HeadlessGame.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace levels {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A dead player lies this long (game time stands still at its final stage, so counted in
// frames) before the run restarts the level.
constexpr int kDeadFrames = 90;

game::UnitLife* playerLife(engine::Scene& scene) {
    engine::SceneObject* perso = scene.find(names::Perso);
    return perso ? perso->getComponent<game::UnitLife>() : nullptr;
}

} // namespace

Result play(const Setup& setup) {
    Result result;
    harness::HeadlessGame game(setup.seed);
    engine::Engine& engine = game.engine();
    if (!game.prepare(setup.screenshot.has_value(), setup.contentDir, result.error))
        return result;
    engine::RenderSystem* render = game.render();
    // The level starts as the menu's tile starts it: the manager, then the play scene.
    auto start = [&] { return game.startPlay(setup.level, setup.difficulty); };
    if (!start()) {
        result.error = "the play scene did not start";
        return result;
    }

    // Shots are counted as the scene's bullets switch on: the pool is made with the scene,
    // looked for after the first frame of each start (a scene loads between frames).
    std::vector<game::bullet*> found;
    std::vector<engine::Handle<game::bullet>> bullets; // a scene reloaded in a frame takes them
    std::vector<char> flying;
    bool findBullets = true;
    engine::Input& input = game.input();
    auto pilot = std::make_unique<app::Autopilot>(engine, setup.seed);
    input.addSource(*pilot);
    const long frames = static_cast<long>(std::ceil(setup.timeLimit / kFrame));
    const long shotFrame = static_cast<long>(std::lround(setup.screenshotAt / kFrame));
    float elapsed = 0; // game time over every attempt
    double attemptStart = engine.time().time;
    int dead = 0;
    float nextTrace = 0;
    for (long f = 0; f < frames * 4 && elapsed < setup.timeLimit; ++f) {
        if (render && f == shotFrame)
            render->requestScreenshot(*setup.screenshot);
        engine.runFrame(kFrame);
        if (findBullets) {
            found.clear();
            engine.scene().findObjectsOfType(found, true);
            bullets.assign(found.begin(), found.end());
            flying.assign(bullets.size(), 0);
            findBullets = false;
        }
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            const game::bullet* b = bullets[i].get();
            const char on = b && b->object().activeInHierarchy() ? 1 : 0;
            result.shots += on && !flying[i] ? 1 : 0;
            flying[i] = on;
        }
        elapsed += static_cast<float>(engine.time().time - attemptStart);
        attemptStart = engine.time().time;
        game::LevelNum* carrier = game::LevelNum::instance.get();
        if (carrier && carrier->Level != setup.level) {
            result.finished = true;
            break;
        }
        game::UnitLife* life = playerLife(engine.scene());
        if (setup.stopPast && life && life->MaxHp >= 0) {
            auto* pd = life->object().getComponentInChildren<game::PlayerDirection>();
            if (pd && pd->object().transform().position().x > *setup.stopPast) {
                result.past = true;
                break;
            }
        }
        if (setup.traceEvery > 0 && elapsed >= nextTrace && life) {
            nextTrace += setup.traceEvery;
            auto* pd = life->object().getComponentInChildren<game::PlayerDirection>();
            const engine::Vec3 at = pd ? pd->object().transform().position() : engine::Vec3{};
            char line[160];
            std::snprintf(line, sizeof line, "t %6.1f  x %6.1f  y %5.1f  life %5.0f  enemies %d",
                          elapsed, at.x, at.y, life->MaxHp, game::WorldVar::Ennemy);
            result.trace.emplace_back(line);
        }
        if (life && life->MaxHp < 0) {
            // Frames of the game: the knock-out replay's held frames do not count.
            if (!engine.hold() && ++dead >= kDeadFrames) {
                dead = 0;
                if (++result.deaths > setup.maxDeaths)
                    break;
                input.removeSource(*pilot);
                if (!start()) {
                    result.error = "the play scene did not restart";
                    break;
                }
                findBullets = true;
                bullets.clear();
                pilot = std::make_unique<app::Autopilot>(engine, setup.seed + result.deaths);
                input.addSource(*pilot);
                attemptStart = engine.time().time;
            }
        } else {
            dead = 0;
        }
    }
    result.time = elapsed;
    if (render && setup.screenshot && !render->screenshotWritten() && result.error.empty())
        result.error = "no screenshot: " + render->screenshotError();
    input.removeSource(*pilot);
    return result;
}

} // namespace levels
