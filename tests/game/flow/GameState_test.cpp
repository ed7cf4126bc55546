/*
 * Checks how the chosen level, the difficulty and the saved progress survive scene changes. The
 * menu scene makes a GameManag and the play scene a LevelNum, and each is reached through a static
 * instance that must stay the same object when its scene is loaded again. Each test loads scenes
 * in the order a player would, running a frame where components need to start or duplicates to go.
 * The last test compares level tiles with the stored highest level.
 */
#include "FlowScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Names.h"
#include "game/ads/AdManag.h"
#include "game/flow/GameManag.h"
#include "game/flow/Level.h"
#include "game/flow/LevelNum.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using flow_test::CapturedLog;
using flow_test::FlowScene;

namespace {

// Counts managers whose object has this name; each comparison adds 1 or 0.
std::size_t count(Scene& scene, const char* name) {
    std::size_t n = 0;
    std::vector<GameManag*> managers;
    scene.findObjectsOfType(managers, true);
    for (auto* m : managers)
        n += m->object().name() == name;
    return n;
}

} // namespace

TEST(GameManag, TheMenuLoadedAgainBringsACopyThatDestroysItself) {
    engine::ads::AdConfig ads;
    // With no delay, the simulated ad can finish loading within the two frames run below.
    ads.delay = 0;
    FlowScene f(1, ads);
    f.buildMenu = [&](Scene&) { f.make("templates/flow/game-manager.json"); };
    f.engine.loadScene(0);
    GameManag* first = GameManag::instance.get();
    ASSERT_NE(first, nullptr);
    // These differ from the template's values of 1, 1 and true, so a fresh copy taking over would
    // show up in the checks below.
    first->level = 5;
    first->difficultyLevel = 2;
    first->MusicSound = false;
    {
        CapturedLog quiet;
        first->object().getComponent<AdManag>()->InitAd();
    }
    f.frames(2);
    ASSERT_TRUE(AdManag::Instance->interstitial && AdManag::Instance->interstitial->isLoaded());

    // The builder runs again and makes a second manager beside the surviving one; the following
    // frame gives it time to remove itself.
    f.engine.loadScene(0);
    f.frames(1);
    EXPECT_EQ(GameManag::instance.get(), first);
    EXPECT_EQ(count(f.scene(), names::GameManager), 1u) << "lookups by name reach the first";
    EXPECT_EQ(findGameManag(f.scene()), first);
    EXPECT_EQ(first->level, 5);
    EXPECT_EQ(first->difficultyLevel, 2);
    EXPECT_FALSE(first->MusicSound);
    EXPECT_EQ(AdManag::Instance.get(), first->object().getComponent<AdManag>());
    EXPECT_TRUE(AdManag::Instance->interstitial->isLoaded()) << "it keeps its loaded ad";
}

TEST(GameManag, ReadsTheSavedHighestLevelAtStart) {
    // Zero stands for a setting that was never written, for which the manager must fall back to
    // level 1.
    for (int stored : {0, 7}) {
        FlowScene f;
        if (stored)
            GameSettings::set(f.engine, GameSettings::LevelMax, stored);
        f.buildMenu = [&](Scene&) { f.make("templates/flow/game-manager.json"); };
        f.engine.loadScene(0);
        f.frames(1);
        EXPECT_EQ(GameManag::instance->LevelMax, stored ? stored : 1);
    }
}

TEST(LevelNum, ThePlaySceneStartedDirectlyMakesTheManagerFromItsTemplate) {
    FlowScene f;
    f.buildPlay = [&](Scene& s) {
        // No menu has run, so there is no manager to find and LevelNum has to make one from this
        // template.
        s.createObject(names::LevelPermaData).addComponent<LevelNum>().GameManagerTemplate =
            f.content->findTemplate("templates/flow/game-manager.json");
        s.createObject("World").addComponent<WorldVar>();
    };
    f.engine.loadScene(1);
    f.frames(1);
    GameManag* m = findGameManag(f.scene());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GameManag::instance.get(), m);
    // The values the menu's GameManager holds.
    EXPECT_EQ(m->level, 1);
    EXPECT_EQ(m->difficultyLevel, 1);
    EXPECT_TRUE(m->MusicSound);
    EXPECT_EQ(LevelNum::instance->Level, 1);
    EXPECT_EQ(WorldVar::DifficultyLevel, 1);
}

TEST(LevelNum, RestartKeepsTheLevelAndReturnMenuLetsTheNextCarrierTakeTheManagers) {
    FlowScene f;
    f.buildMenu = [&](Scene&) { f.make("templates/flow/game-manager.json"); };
    f.buildPlay = [&](Scene& s) {
        s.createObject(names::LevelPermaData).addComponent<LevelNum>();
        s.createObject("World").addComponent<WorldVar>();
    };
    f.engine.loadScene(0);
    // Set before the play scene loads, because LevelNum takes its level from the manager when it
    // starts.
    GameManag::instance->level = 5;
    GameManag::instance->difficultyLevel = 2;
    f.engine.loadScene(1);
    f.frames(1);
    EXPECT_EQ(LevelNum::instance->Level, 5);
    EXPECT_EQ(WorldVar::DifficultyLevel, 2);
    LevelNum* carrier = LevelNum::instance.get();

    // The play builder adds another LevelNum on reload, yet the first must remain the instance and
    // keep level 5.
    f.engine.reloadActiveScene(); // "Restart"
    f.frames(1);
    EXPECT_EQ(LevelNum::instance.get(), carrier);
    EXPECT_EQ(carrier->Level, 5);

    // "Return Menu": the carrier goes; level 2 is chosen.
    f.scene().destroy(carrier->object());
    // With the old carrier gone, the LevelNum made by the next play scene becomes the instance and
    // reads level 2. Had the old one stayed, it would still hold 5.
    f.engine.loadScene(0);
    GameManag::instance->level = 2;
    f.engine.loadScene(1);
    f.frames(1);
    EXPECT_EQ(LevelNum::instance->Level, 2);
}

TEST(Level, ATileIsLockedExactlyAboveTheSavedHighestLevel) {
    struct Case {
        int stored; // 0: never written
        int tile;
        bool locked;
    };
    // Each stored value is tried at its boundary: with 3 stored, tile 3 is open and tile 4 locked.
    // With nothing stored, only tile 1 is open.
    const Case cases[] = {
        {0, 1, false}, {0, 2, true}, {3, 3, false}, {3, 4, true}, {30, 30, false}};
    for (const Case& k : cases) {
        FlowScene f;
        if (k.stored)
            GameSettings::set(f.engine, GameSettings::LevelMax, k.stored);
        SceneObject& tile = f.scene().createObject("LEVEL");
        auto& sprite = tile.addComponent<SpriteRenderer>();
        auto& box = tile.addComponent<BoxCollider>();
        tile.addComponent<Level>().level = k.tile;
        f.frames(1);
        // A locked tile shows in two ways: its collider is disabled, so it takes no hits, and its
        // sprite's red drops to 0.2.
        EXPECT_EQ(!box.enabled(), k.locked) << "tile " << k.tile << ", stored " << k.stored;
        EXPECT_EQ(sprite.color.r == 0.2f, k.locked) << "tile " << k.tile;
    }
}
