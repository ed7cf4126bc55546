// The settings page's replay switch, in the real menu and play scenes: it flips the saved
// setting and its two looks, and a play scene started with it off replays nothing.
#include "MenuScene.h"

#include "engine/core/SceneObject.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/flow/GameSettings.h"
#include "game/replay/KnockoutReplay.h"

#include <gtest/gtest.h>

using ui_test::MenuScene;

TEST(ReplaySwitch, FlipsTheSettingAndAPlaySceneObeysIt) {
    MenuScene m;
    m.start();
    m.frames(2);
    const std::string labels = "Main Camera/Settings/Replay Labels/";
    m.press("Settings");
    EXPECT_TRUE(m.active(labels + "ReplayOn"));
    EXPECT_FALSE(m.active(labels + "ReplayOff"));
    m.press("Replay");
    EXPECT_EQ(game::GameSettings::get(m.f.engine, game::KnockoutReplay::kSetting, 1), 0);
    EXPECT_FALSE(m.active(labels + "ReplayOn"));
    EXPECT_TRUE(m.active(labels + "ReplayOff"));
    m.press("Replay");
    EXPECT_EQ(game::GameSettings::get(m.f.engine, game::KnockoutReplay::kSetting, 1), 1);
    EXPECT_TRUE(m.active(labels + "ReplayOn"));
    m.press("Replay"); // off for the level
    m.press("Return");

    m.playLevel(1);
    m.frames(10);
    ASSERT_EQ(m.f.engine.activeScene(), 1);
    ASSERT_TRUE(m.scene().findObjectOfType<game::KnockoutReplay>());
    m.scene().find(names::Perso)->getComponent<game::UnitLife>()->MaxHp = -1;
    m.frames(150); // past the moment a replay would have come, to the revive panel
    EXPECT_EQ(m.f.engine.heldFrames(), 0);
    EXPECT_TRUE(m.active("Main Camera/Death Option"));
}
