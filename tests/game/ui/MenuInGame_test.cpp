// The in-game menu on the real play scene, reached through the menu: pause and resume with
// the time scale, restart and return restoring time scale 1, the sound switch carried by the
// game manager, the revive through the rewarded video with and without a loaded one, focus
// loss pausing, and the frame-rate text.
#include "MenuScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/TextMesh.h"
#include "game/Names.h"
#include "game/SceneLookup.h"
#include "game/combat/UnitLife.h"
#include "game/flow/GameManag.h"
#include "game/flow/LevelNum.h"
#include "game/ui/frameps.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using ui_test::MenuScene;

namespace {
const std::string C = "Main Camera/";

// In the play scene of level `level` (levels up to it unlocked), a few frames in.
void intoLevel(MenuScene& m, int level) {
    GameSettings::set(m.f.engine, GameSettings::LevelMax, level);
    m.start();
    m.frames(2);
    m.playLevel(level);
    m.frames(10);
    ASSERT_EQ(m.f.engine.activeScene(), 1);
}

UnitLife& perso(MenuScene& m) {
    return *m.scene().find(names::Perso)->getComponent<UnitLife>();
}

// Kills the player and waits for the revive panel (the game then stands still), past the
// knock-out replay that comes first.
void killPlayer(MenuScene& m) {
    perso(m).MaxHp = -1;
    for (int i = 0; i < 1000 && !m.active(C + "Death Option"); ++i)
        m.frames(1);
    ASSERT_TRUE(m.active(C + "Death Option"));
    ASSERT_EQ(m.f.engine.time().timeScale, 0);
}
} // namespace

TEST(MenuInGame, PauseStopsTheGameAndResumeRestartsIt) {
    MenuScene m;
    intoLevel(m, 1);
    Time& t = m.f.engine.time();
    m.press("Pause");
    EXPECT_TRUE(m.active(C + "Pause Panel"));
    EXPECT_EQ(t.timeScale, 0);
    const double frozen = t.time;
    const auto steps = t.fixedStepCount;
    m.frames(30);
    EXPECT_EQ(t.time, frozen);
    EXPECT_EQ(t.fixedStepCount, steps);
    // The panel's own "Pause" (RESUME) lies over the HUD's: the press lands on it.
    m.press("Pause");
    EXPECT_FALSE(m.active(C + "Pause Panel"));
    EXPECT_EQ(t.timeScale, 1);
    m.frames(5);
    EXPECT_GT(t.time, frozen);
}

TEST(MenuInGame, RestartAndReturnLeaveTimeScaleOne) {
    struct Case {
        const char* button;
        int scene;
        bool carrierKept;
    };
    for (const Case k : {Case{"Restart", 1, true}, Case{"Return Menu", 0, false}}) {
        SCOPED_TRACE(k.button);
        MenuScene m;
        intoLevel(m, 3);
        LevelNum* carrier = LevelNum::instance.get();
        ASSERT_NE(carrier, nullptr);
        m.press("Pause");
        ASSERT_EQ(m.f.engine.time().timeScale, 0);
        m.press(k.button);
        EXPECT_EQ(m.f.engine.time().timeScale, 1);
        EXPECT_EQ(m.f.engine.activeScene(), k.scene);
        EXPECT_EQ(LevelNum::instance.get() == carrier, k.carrierKept);
        if (k.carrierKept) {
            EXPECT_EQ(carrier->Level, 3);
            EXPECT_FALSE(m.active(C + "Pause Panel"));
        }
    }
}

TEST(MenuInGame, ReturnMenuThenAnotherTilePlaysThatLevel) {
    MenuScene m;
    intoLevel(m, 3);
    m.press("Pause");
    m.press("Return Menu");
    m.frames(2);
    m.playLevel(2);
    m.frames(10);
    ASSERT_NE(LevelNum::instance.get(), nullptr);
    EXPECT_EQ(LevelNum::instance->Level, 2);
}

TEST(MenuInGame, ReturnMenuBeforeTheCarrierWasLookedUpStillDropsIt) {
    MenuScene m;
    GameSettings::set(m.f.engine, GameSettings::LevelMax, 3);
    m.start();
    m.frames(2);
    m.playLevel(3);
    // Within 0.1 s of the start the in-game menu has not looked the carrier up yet.
    m.press("Pause");
    m.press("Return Menu");
    EXPECT_EQ(m.f.engine.activeScene(), 0);
    m.frames(2);
    m.playLevel(1);
    m.frames(10);
    EXPECT_EQ(LevelNum::instance->Level, 1);
}

TEST(MenuInGame, SoundSwitchedOffInTheGameStaysOff) {
    MenuScene m;
    intoLevel(m, 1);
    m.press("Pause");
    m.press("Sound");
    EXPECT_FALSE(findGameManag(m.scene())->MusicSound);
    EXPECT_EQ(cameraAudioSource(m.scene())->volume, 0);
    EXPECT_TRUE(m.active(C + "Pause Panel/Sound Labels/SoundOff"));
    m.press("Restart");
    m.frames(2);
    EXPECT_EQ(cameraAudioSource(m.scene())->volume, 0);
    m.press("Pause");
    EXPECT_TRUE(m.active(C + "Pause Panel/Sound Labels/SoundOff"));
    m.press("Return Menu");
    m.frames(2);
    EXPECT_EQ(cameraAudioSource(m.scene())->volume, 0);
    // The settings page is closed; its icons are set all the same.
    EXPECT_TRUE(m.object(C + "Settings/Sound Labels/SoundOff")->activeSelf());
    EXPECT_FALSE(m.object(C + "Settings/Sound Labels/SoundOn")->activeSelf());
}

TEST(MenuInGame, ReviveWithAndWithoutALoadedVideo) {
    struct Case {
        const char* why;
        double fill;
        bool revived;
    };
    for (const Case k : {Case{"a loaded video revives once watched", 1, true},
                         Case{"no video loaded: nothing, the panel stays", 0, false}}) {
        SCOPED_TRACE(k.why);
        auto ads = ui_test::quickAds();
        ads.fill = k.fill;
        MenuScene m("en_GB.UTF-8", ads);
        intoLevel(m, 1);
        killPlayer(m);
        EXPECT_FALSE(m.active(C + "Pause"));
        m.press("Revive");
        m.frames(80); // the video runs 1 s of real time
        EXPECT_EQ(m.active(C + "Death Option"), !k.revived);
        EXPECT_EQ(m.f.engine.time().timeScale, k.revived ? 1 : 0);
        EXPECT_EQ(perso(m).MaxHp > 0, k.revived);
        EXPECT_EQ(perso(m).ReviveNumber, k.revived);
        EXPECT_EQ(m.active(C + "Pause"), k.revived);
        if (!k.revived) {
            m.press("Restart"); // still there to leave by
            EXPECT_EQ(m.f.engine.time().timeScale, 1);
        }
    }
}

TEST(MenuInGame, FocusLossPausesARunningGameOnly) {
    MenuScene m;
    intoLevel(m, 1);
    m.input->setFocused(false);
    m.frames(2);
    EXPECT_EQ(m.f.engine.time().timeScale, 0);
    EXPECT_TRUE(m.active(C + "Pause Panel"));
    m.input->setFocused(true);
    m.input->setFocused(false); // already paused: not resumed
    m.frames(2);
    EXPECT_TRUE(m.active(C + "Pause Panel"));
    // Escape on the panel (its back button) resumes.
    m.nav(NavAction::Back);
    m.frames(1);
    EXPECT_EQ(m.f.engine.time().timeScale, 1);
}

TEST(MenuInGame, FrameRateTextRisesWhilePaused) {
    MenuScene m;
    frameps::shown = true;
    intoLevel(m, 1);
    auto* fps = m.scene().findObjectOfType<frameps>();
    ASSERT_NE(fps, nullptr);
    m.frames(5);
    const float running = fps->avgFrameRate;
    EXPECT_NEAR(running, 50, 5); // frames of 0.02 s (the loads' frames add a few)
    EXPECT_TRUE(fps->TextFps->enabled());
    EXPECT_FALSE(fps->TextFps->text.empty());
    m.press("Pause");
    m.frames(20);
    EXPECT_GT(fps->avgFrameRate, running);
    frameps::shown = false;
    m.frames(1);
    EXPECT_FALSE(fps->TextFps->enabled());
}
