/*
 * Sets up a headless game and an enemy facing the player, then steps frames one at a time until a
 * life falls below zero or the frame count runs out. Setup must go in order: content, difficulty,
 * scene, bullet pool, enemy, then the autopilot as an input source. After each frame both lives
 * are read and compared with the previous frame's, which drives the quiet stretch, the log and the
 * outcome. The result is refilled every frame, so a duel that hits the limit still reports its
 * last values. Setup failures come back early through the error text.
 */
#include "tools/duel/Duel.h"

#include "app/Autopilot.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/RenderSystem.h"
#include "game/Names.h"
#include "game/ai/EnnemyDirection.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/WorldVar.h"
#include "game/weapons/arme.h"
#include "tools/harness/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace duel {

namespace {
// The headless run's frame: 1/60 s, as `ragdoll-brawl --headless` plays.
constexpr float kFrame = 1.0f / 60.0f;
// Where the enemy comes in: the player stands at x = -6.
constexpr float kEnemyX = 6;
constexpr const char* kBulletTemplate = "templates/bullets/bullet.json";
// Parked at y = -50 when made, well below the height where the enemy starts. If the content has no
// bullet template the pool is skipped and the duel still runs.
constexpr int kBulletPool = 12;
} // namespace

const char* outcomeName(Outcome o) {
    switch (o) {
    case Outcome::PlayerWins:
        return "player";
    case Outcome::EnemyWins:
        return "enemy";
    case Outcome::Neither:
        return "neither";
    }
    return "?";
}

Result run(const Setup& setup) {
    Result result;
    harness::HeadlessGame game(setup.seed);
    engine::Engine& engine = game.engine();
    if (!game.prepare(setup.screenshot.has_value(), setup.contentDir, result.error))
        return result;
    engine::RenderSystem* render = game.render();
    engine::ContentLibrary* content = game.content();
    engine::SceneObject* enemyTemplate = content->findTemplate(setup.enemy);
    if (!enemyTemplate) {
        result.error = "no template '" + setup.enemy + "'";
        return result;
    }
    // A process-wide value that outlives a duel, so every run sets it again, before the scene and
    // the enemy are made and their components can read it.
    game::WorldVar::DifficultyLevel = setup.difficulty;
    if (!engine.loadScene(setup.scene)) {
        result.error = "no scene '" + setup.scene + "'";
        return result;
    }
    engine::Scene& scene = engine.scene();
    // Firearms shoot the scene's pooled bullets, and the arena carries none: without a pool
    // every shot of an armed enemy would be spent on nothing. A pool as the sandbox's.
    if (engine::SceneObject* round = content->findTemplate(kBulletTemplate))
        for (int i = 0; i < kBulletPool; ++i)
            scene.instantiate(*round, engine::Vec3{0, -50, 0}, 0);
    // Made after the scene load, since it goes into the scene that is current at that moment.
    engine::SceneObject& enemy = scene.instantiate(*enemyTemplate, engine::Vec3{kEnemyX, 0, 0}, 0);
    // A handle: the enemy's object goes at its final stage, after its death.
    engine::Handle<game::UnitLife> enemyLife = enemy.getComponent<game::UnitLife>();
    engine::SceneObject* perso = scene.find(names::Perso);
    auto* playerLife = perso ? perso->getComponent<game::UnitLife>() : nullptr;
    if (!enemyLife || !playerLife) {
        result.error = "the arena needs \"Perso\" with its life, and the enemy a life";
        return result;
    }

    engine::Input& input = game.input();
    app::Autopilot pilot(engine, setup.seed);
    if (!setup.idle)
        input.addSource(pilot);

    engine::Handle<game::EnnemyDirection> ai =
        enemy.getComponentInChildren<game::EnnemyDirection>();
    // Perso cannot be null here: the check above returns unless it was found and has a life.
    engine::Handle<game::PlayerDirection> playerDir =
        perso->getComponentInChildren<game::PlayerDirection>();
    // The trace reports changes, so these keep what the previous traced frame saw. -1 for the
    // rounds stands for no gun in hand.
    int lastState = -1;
    bool lastPrep = false, lastKick = false, lastHolds = false;
    float lastRounds = -1;
    // Prints nothing once the enemy's AI, its body or the player's is gone. The last values are
    // stored only at the end, after all the comparisons with them.
    auto trace = [&](float now) {
        game::EnnemyDirection* a = ai.get();
        game::PlayerDirection* pd = a ? a->DirControl.get() : nullptr;
        if (!a || !pd || !playerDir)
            return;
        const engine::Vec3 me = pd->object().transform().position();
        const engine::Vec3 them = playerDir->object().transform().position();
        // Folds the angle into -180..180, so a torso at 350 degrees reads as a lean of -10 and
        // full turns drop out.
        const float lean = std::remainder(pd->object().transform().rotation(), 360.0f);
        if (a->StateIA != lastState)
            std::printf("  %6.2f s  state %d\n", now, a->StateIA);
        if (a->AttackPrep && !lastPrep)
            std::printf("  %6.2f s  prepares a kick at (%.2f, %.2f), %.1f away, the player at "
                        "(%+.1f, %+.1f)\n",
                        now, a->target.x, a->target.y, (them - me).xy().magnitude(), them.x - me.x,
                        them.y - me.y);
        if (pd->Kick && !lastKick)
            std::printf("  %6.2f s  kicks (%.2f, %.2f), %.1f away\n", now, pd->DirFrappe.x,
                        pd->DirFrappe.y, (them - me).xy().magnitude());
        // True for one frame in each half second. The small offset makes a time that rounded to
        // just under 0.5 count as 0.5, and pushes the following frame, at 0.5167, past the
        // one-frame window so it does not print twice.
        if (std::fmod(now + 1e-4f, 0.5f) < kFrame)
            std::printf("  %6.2f s  enemy (%.1f, %.1f) lean %4.0f  player (%.1f, %.1f)\n", now,
                        me.x, me.y, lean, them.x, them.y);
        const game::arme* gun = pd->PosArme && pd->JointArme
                                    ? pd->JointArme->object().getComponent<game::arme>()
                                    : nullptr;
        const float rounds = gun ? static_cast<float>(gun->munition) : -1;
        // A shot shows as a drop in the ammunition count. Picking up a gun raises the count from
        // -1, and letting go leaves no gun, so neither prints as a shot.
        if (gun && rounds < lastRounds)
            std::printf("  %6.2f s  shoots, %.1f away, from (%.1f, %.1f) along (%.2f, %.2f)\n", now,
                        (them - me).xy().magnitude(), gun->object().transform().position().x,
                        gun->object().transform().position().y, gun->direction.x, gun->direction.y);
        lastRounds = rounds;
        if (pd->PosArme != lastHolds)
            std::printf("  %6.2f s  %s a weapon\n", now, pd->PosArme ? "takes" : "lets go of");
        lastHolds = pd->PosArme;
        lastState = a->StateIA;
        lastPrep = a->AttackPrep;
        lastKick = pd->Kick;
    };

    float lastPlayer = playerLife->MaxHp, lastEnemy = enemyLife->MaxHp;
    float quietSince = 0;
    bool wasPrep = false;
    // Rounded up, so a limit that is no whole number of frames gets its last part played: 120 s
    // makes 7200 frames and 0.02 s makes 2.
    const long frames = static_cast<long>(std::ceil(setup.timeLimit / kFrame));
    const long shotFrame = static_cast<long>(std::lround(setup.screenshotAt / kFrame));
    bool shot = false;
    for (long f = 0; f < frames; ++f) {
        // Requested before the frame is run, so that the frame about to be drawn is the one
        // captured. At 6.5 s this is index 390.
        if (render && f == shotFrame) {
            render->requestScreenshot(*setup.screenshot);
            shot = true;
        }
        engine.runFrame(kFrame);
        const float now = static_cast<float>(engine.time().time);
        // The enemy's life component goes with it at its final stage: dead all the same.
        const float p = playerLife->MaxHp;
        const float e = enemyLife ? enemyLife->MaxHp : -1;
        // Only a loss of life ends the quiet stretch; a gain does not, though the log below prints
        // both.
        if (p < lastPlayer || e < lastEnemy)
            quietSince = now;
        if (setup.log && (p != lastPlayer || e != lastEnemy))
            std::printf("  %6.2f s  player %6.1f (%+.1f)  enemy %6.1f (%+.1f)\n", now, p,
                        p - lastPlayer, e, e - lastEnemy);
        if (setup.trace)
            trace(now);
        // Counts the frames where the flag turns on, so a kick held in preparation for many frames
        // adds one. It keeps its own previous value because the trace, with its own copy, runs
        // only on request.
        if (game::EnnemyDirection* a = ai.get()) {
            if (a->AttackPrep && !wasPrep)
                ++result.prepared;
            wasPrep = a->AttackPrep;
        }
        result.dodges = pilot.dodges();
        // Taken every frame, so a stretch still open at the end counts too. Hits at 2 s and 9 s
        // give just under 7 s.
        result.longestQuiet = std::max(result.longestQuiet, now - quietSince);
        lastPlayer = p;
        lastEnemy = e;
        result.time = now;
        result.playerLife = p;
        result.enemyLife = e;
        // A life of exactly 0 is still alive. If both fall below zero in the same frame, the enemy
        // is given the win.
        if (p < 0 || e < 0) {
            result.outcome = p < 0 ? Outcome::EnemyWins : Outcome::PlayerWins;
            // When drawing, a death does not stop the loop until the screenshot has been
            // requested.
            if (!render || shot)
                break;
        }
    }
    if (render && setup.screenshot && !shot)
        result.error = "the duel ended before the screenshot's time";
    else if (render && !render->screenshotWritten())
        result.error = render->screenshotError();
    // The input belongs to the game, which outlives the pilot, so the pilot must be taken out
    // before it is destroyed on return.
    if (!setup.idle)
        input.removeSource(pilot);
    return result;
}

} // namespace duel
