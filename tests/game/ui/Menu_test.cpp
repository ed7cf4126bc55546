// The main menu on the real menu scene: each button by the name the touch lands on, the
// difficulty cycle, Endless mode's lock, the level tiles' lock, the consent paths with when
// advertising is initialised, and keyboard focus walking a page.
#include "MenuScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Names.h"
#include "game/flow/GameManag.h"
#include "game/flow/GameSettings.h"
#include "game/flow/Level.h"
#include "game/ui/Menu.h"
#include "game/ui/frameps.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using flow_test::CapturedLog;
using ui_test::MenuScene;

namespace {
const std::string C = "Main Camera/";
// Looked up on every call, so that no test holds on to a menu across the loading of a scene.
Menu& menuOf(MenuScene& m) {
    return *m.scene().findObjectOfType<Menu>();
}
GameManag& managerOf(MenuScene& m) {
    return *findGameManag(m.scene());
}
// The tests use this count as the sign that advertising has started: it stays 0 until the first
// request reaches the simulated network.
std::size_t adRequests(MenuScene& m) {
    return m.f.ads->requests().size();
}
} // namespace

TEST(Menu, EachButtonByTheNameTheTouchLandsOn) {
    // One row is a walk through the menu: the presses that lead to the page, the press under test,
    // and what must hold after it.
    struct Case {
        const char* why;
        std::vector<std::string> before; // buttons pressed first
        std::string button;
        std::function<void(MenuScene&)> check;
    };
    const Case cases[] = {
        {"Play shows the modes, Return, skip; hides the first page and the privacy button",
         {},
         "Play",
         [](MenuScene& m) {
             EXPECT_FALSE(m.active(C + "FirstPage"));
             EXPECT_TRUE(m.active(C + "ModeSelection"));
             EXPECT_TRUE(m.active(C + "Return"));
             EXPECT_TRUE(m.active(C + "Skip"));
             // The button is a child of FirstPage, and active() asks for the whole chain of
             // parents, so hiding the page is enough to make this false.
             EXPECT_FALSE(m.active(C + "FirstPage/PrivacyButton"));
             EXPECT_FALSE(m.active(C + "Consent"));
         }},
        {"Level Mode shows the tiles",
         {"Play"},
         "Level Mode",
         [](MenuScene& m) {
             EXPECT_FALSE(m.active(C + "ModeSelection"));
             EXPECT_TRUE(m.active(C + "LevelPanel"));
         }},
        {"Settings shows its page and Return",
         {},
         "Settings",
         [](MenuScene& m) {
             EXPECT_FALSE(m.active(C + "FirstPage"));
             EXPECT_TRUE(m.active(C + "Settings"));
             EXPECT_TRUE(m.active(C + "Return"));
         }},
        {"Skins shows the skin page",
         {},
         "Skins",
         [](MenuScene& m) {
             EXPECT_TRUE(m.active(C + "SkinPage"));
             EXPECT_TRUE(m.active(C + "Return"));
         }},
        {"Return from the level panel: back to the first page, privacy shown",
         {"Play", "Level Mode"},
         "Return",
         [](MenuScene& m) {
             EXPECT_TRUE(m.active(C + "FirstPage"));
             EXPECT_FALSE(m.active(C + "LevelPanel"));
             EXPECT_FALSE(m.active(C + "ModeSelection"));
             EXPECT_FALSE(m.active(C + "Return"));
             EXPECT_TRUE(m.active(C + "FirstPage/PrivacyButton"));
         }},
        {"Return from settings",
         {"Settings"},
         "Return",
         [](MenuScene& m) {
             EXPECT_TRUE(m.active(C + "FirstPage"));
             EXPECT_FALSE(m.active(C + "Settings"));
         }},
        {"Sound flips the manager's flag, the volume and the icons",
         {"Settings"},
         "Sound",
         [](MenuScene& m) {
             // One press turns the sound off, so the sound is on when the menu starts. Flag,
             // volume and icons are checked apart because each could be left behind by itself.
             EXPECT_FALSE(managerOf(m).MusicSound);
             EXPECT_EQ(menuOf(m).source->volume, 0);
             EXPECT_FALSE(m.active(C + "Settings/Sound Labels/SoundOn"));
             EXPECT_TRUE(m.active(C + "Settings/Sound Labels/SoundOff"));
         }},
        {"the video link opens our own address",
         {},
         "Youtube Bouton",
         [](MenuScene& m) {
             // The assertion leaves the lambda when no link was recorded, so the element below is
             // not read from an empty list.
             ASSERT_EQ(m.opened.size(), 1u);
             EXPECT_EQ(m.opened[0], "https://ragdoll-brawl.example.org/videos");
         }},
        {"the store link",
         {},
         "Other Games",
         [](MenuScene& m) {
             ASSERT_EQ(m.opened.size(), 1u);
             EXPECT_EQ(m.opened[0], "https://ragdoll-brawl.example.org/games");
         }},
        {"Exit quits", {}, "Exit", [](MenuScene& m) { EXPECT_TRUE(m.f.engine.quitRequested()); }},
        {"the frame-rate switch",
         {"Settings"},
         "Show FPS",
         [](MenuScene& m) {
             EXPECT_TRUE(frameps::shown);
             EXPECT_TRUE(m.active(C + "Settings/Show FPS Labels/FpsOn"));
             EXPECT_FALSE(m.active(C + "Settings/Show FPS Labels/FpsOff"));
         }},
        {"a touch on the title is on no button: nothing changes",
         {},
         "Title",
         [](MenuScene& m) {
             EXPECT_TRUE(m.active(C + "FirstPage"));
             EXPECT_EQ(m.f.engine.activeScene(), 0);
         }},
    };
    // Each row gets a scene of its own, so a page opened or a switch flipped by one row is not
    // seen by the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        MenuScene m;
        m.start();
        m.frames(2);
        for (auto& b : k.before)
            m.press(b);
        m.press(k.button);
        k.check(m);
    }
}

TEST(Menu, ExitAndPrivacyWriteTheirLogLines) {
    MenuScene m;
    // The capture is set up before the scene is loaded, so that lines written while the menu
    // starts are in it.
    CapturedLog log;
    m.start();
    m.frames(1);
    EXPECT_TRUE(log.has("GDPR"));
    m.press("PrivacyButton");
    EXPECT_TRUE(log.has("Privacy Police"));
    EXPECT_TRUE(m.active(C + "Consent"));
    EXPECT_FALSE(m.active(C + "FirstPage/PrivacyButton"));
    // The question has to be answered first: the open panel stops touches, and "Exit" lies on the
    // page behind it.
    m.press("RefuseGDPR");
    m.press("Exit");
    EXPECT_TRUE(log.has("quit"));
}

TEST(Menu, ATileStartsItsLevelWithTheChosenDifficulty) {
    MenuScene m;
    // Written before the scene is loaded, so the tiles find it when they start. With 5 here the
    // tile of level 4 is open and can be touched.
    GameSettings::set(m.f.engine, GameSettings::LevelMax, 5);
    m.start();
    m.frames(1);
    m.press("Settings");
    m.press("Difficulty"); // 1 -> 2
    m.press("Return");
    m.playLevel(4);
    EXPECT_EQ(m.f.engine.activeScene(), 1);
    EXPECT_EQ(managerOf(m).level, 4);
    // The menu's choice of 2 has reached the manager through the tile. Endless mode, tested next,
    // does not pass it on.
    EXPECT_EQ(managerOf(m).difficultyLevel, 2);
}

TEST(Menu, EndlessModeKeepsTheManagersDifficulty) {
    MenuScene m;
    GameSettings::set(m.f.engine, GameSettings::LevelMax, 30);
    m.start();
    m.frames(1);
    // The manager is set to 0 by hand while the presses below take the menu's own value from 1 to
    // 2. The two now differ, so the 0 expected at the end can only be the manager's.
    managerOf(m).difficultyLevel = 0;
    m.press("Settings");
    m.press("Difficulty");
    m.press("Return");
    m.press("Play");
    m.press("Endless Mode");
    EXPECT_EQ(m.f.engine.activeScene(), 1);
    // Endless mode is marked by level 0, a number that no tile carries.
    EXPECT_EQ(managerOf(m).level, 0);
    EXPECT_EQ(managerOf(m).difficultyLevel, 0);
}

TEST(Menu, DifficultyCyclesOneTwoZeroOne) {
    MenuScene m;
    m.start();
    m.frames(1);
    m.press("Settings");
    const char* shown[] = {"Easy", "Normal", "Hard"};
    // Each round checks first and presses afterwards, so the four values cover the start and three
    // presses: 1, then 2, then 0, then 1 again. The value is also the index into the names above,
    // so at 2 only "Hard" may be active.
    for (int expected : {1, 2, 0, 1}) {
        EXPECT_EQ(menuOf(m).DiffLevel, expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m.active(C + "Settings/Difficulty Labels/" + shown[i]), i == expected)
                << "difficulty " << expected << ", display " << i;
        m.press("Difficulty");
    }
}

TEST(Menu, EndlessModeUnlocksAtLevelMaxThirty) {
    // 29 and 30 are the two sides of the limit; 1 and 31 show that it is a threshold and not a
    // match on one value.
    for (int levelMax : {1, 29, 30, 31}) {
        SCOPED_TRACE(levelMax);
        MenuScene m;
        GameSettings::set(m.f.engine, GameSettings::LevelMax, levelMax);
        m.start();
        m.frames(1);
        m.press("Play");
        const bool open = levelMax >= 30;
        EXPECT_EQ(m.active(C + "ModeSelection/Endless Mode"), open);
        EXPECT_EQ(m.active(C + "ModeSelection/Endless Locked"), !open);
        EXPECT_EQ(m.active(C + "ModeSelection/Endless Unlocked"), open);
        // While the mode is locked its button is inactive, so the press finds nothing and the menu
        // scene, 0, stays loaded.
        m.press("Endless Mode"); // a locked one is not there to be pressed
        EXPECT_EQ(m.f.engine.activeScene(), open ? 1 : 0);
    }
}

TEST(Menu, TileOfLevelNIsLockedExactlyWhenNIsAboveLevelMax) {
    for (int levelMax : {-1, 1, 7, 30}) { // -1: never written, reads as 1
        SCOPED_TRACE(levelMax);
        MenuScene m;
        // For -1 nothing is written at all, which tests the default rather than a stored value.
        if (levelMax >= 0)
            GameSettings::set(m.f.engine, GameSettings::LevelMax, levelMax);
        m.start();
        m.frames(1);
        m.press("Play");
        m.press("Level Mode");
        const int unlocked = levelMax < 0 ? 1 : levelMax;
        std::vector<Level*> tiles;
        m.scene().findObjectsOfType(tiles);
        ASSERT_EQ(tiles.size(), 30u);
        for (Level* t : tiles) {
            const bool locked = t->level > unlocked;
            EXPECT_EQ(t->locked(), locked) << "tile " << t->level;
            // The collider is what a touch lands on, so switching it off is what keeps a locked
            // tile from being pressed; the colour only shows it.
            EXPECT_EQ(t->object().getComponent<BoxCollider>()->enabled(), !locked);
            if (locked) {
                EXPECT_EQ(t->object().getComponent<SpriteRenderer>()->color, Level::kLocked);
            }
        }
        // A locked tile cannot be touched: the menu stays.
        for (Level* t : tiles)
            if (t->level == unlocked + 1) {
                m.tap(t->object());
                EXPECT_EQ(m.f.engine.activeScene(), 0);
            }
    }
}

TEST(Menu, ConsentPathsAndWhenAdvertisingStarts) {
    // The locale and the two stored values are what the menu finds at its start; the last two
    // columns are what it must do in its first frame, before any button is pressed.
    struct Case {
        const char* why;
        const char* locale;
        int eu;      // -1: never written
        int persoAd; // -1: never written
        bool reset;
        bool panelAtStart;
        bool initAtStart;
    };
    // Compare the first row with the fourth: a stored Eu of 0 does not count as an answer, since
    // the panel still opens while PersoAd was never written. A stored PersoAd of 0 is an answer, a
    // refusal, and advertising starts without asking.
    const Case cases[] = {
        {"European, unanswered: the panel, no ads yet", "de_DE.UTF-8", -1, -1, false, true, false},
        {"European, answered yes before", "fr_FR.UTF-8", 1, 1, false, false, true},
        {"European, answered no before", "pl_PL.UTF-8", 1, 0, false, false, true},
        {"Serbo-Croatian counts", "hr_HR.UTF-8", 0, -1, false, true, false},
        {"not European: ads at once", "en_US.UTF-8", -1, -1, false, false, true},
        {"not European either", "ja_JP.UTF-8", -1, -1, false, false, true},
        {"the reset switch: both written 0, ads at once, no panel", "de_DE.UTF-8", 1, 1, true,
         false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        MenuScene m(k.locale);
        // Both values have to be in the store before the scene is loaded, because the menu decides
        // about the panel from them as it starts.
        if (k.eu >= 0)
            GameSettings::set(m.f.engine, GameSettings::Eu, k.eu);
        if (k.persoAd >= 0)
            GameSettings::set(m.f.engine, GameSettings::PersoAd, k.persoAd);
        CapturedLog log;
        m.start();
        if (k.reset) // a value on the scene object: set before the menu starts
            menuOf(m).Reset = true;
        m.frames(1);
        EXPECT_EQ(m.active(C + "Consent"), k.panelAtStart);
        EXPECT_EQ(m.active(C + "FirstPage/PrivacyButton"), !k.panelAtStart);
        EXPECT_EQ(log.has("init"), k.initAtStart);
        // The log line and the requests are checked separately: the first shows that advertising
        // was initialised, the second that it went on to ask for ads.
        EXPECT_EQ(adRequests(m) > 0, k.initAtStart);
        if (k.reset) {
            EXPECT_EQ(m.f.savedInt(GameSettings::PersoAd, -1), 0);
            EXPECT_EQ(m.f.savedInt(GameSettings::Eu, -1), 0);
            // The locale of this row is German, so the switch overrides what the device language
            // would say.
            EXPECT_FALSE(menuOf(m).IsEuropean);
        }
    }
}

TEST(Menu, AnsweringTheConsentQuestionStoresItAndStartsAdvertising) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "AcceptGDPR" : "RefuseGDPR");
        MenuScene m("de_DE.UTF-8");
        m.start();
        m.frames(2);
        ASSERT_TRUE(m.active(C + "Consent"));
        // Nothing may be requested while the question is open, whichever answer follows.
        EXPECT_EQ(adRequests(m), 0u);
        // The panel stops touches: the page's buttons behind it cannot be pressed.
        m.press("Play");
        EXPECT_TRUE(m.active(C + "FirstPage"));
        m.press(yes ? "AcceptGDPR" : "RefuseGDPR");
        EXPECT_FALSE(m.active(C + "Consent"));
        EXPECT_TRUE(m.active(C + "FirstPage/PrivacyButton"));
        EXPECT_EQ(m.f.savedInt(GameSettings::PersoAd, -1), yes ? 1 : 0);
        EXPECT_EQ(m.f.savedInt(GameSettings::Eu, -1), 1);
        ASSERT_GE(adRequests(m), 2u); // an interstitial and a rewarded video
        // The answer has to reach every request made so far: after a refusal each carries the
        // "npa" extra, after a yes none does.
        for (auto& r : m.f.ads->requests())
            EXPECT_EQ(r.request.extra("npa") != nullptr, !yes);
        // The privacy button asks again; a second answer initialises again.
        const std::size_t before = adRequests(m);
        // The count was taken after the first answer, so growth beyond it can only come from the
        // second. In the round that began with a refusal, this also turns the stored 0 into 1.
        m.press("PrivacyButton");
        EXPECT_TRUE(m.active(C + "Consent"));
        m.press("AcceptGDPR");
        EXPECT_GT(adRequests(m), before);
        EXPECT_EQ(m.f.savedInt(GameSettings::PersoAd, -1), 1);
    }
}

TEST(Menu, AnsweredConsentIsNotAskedOnTheNextStart) {
    MenuScene m("de_DE.UTF-8");
    m.start();
    m.frames(1);
    m.press("RefuseGDPR");
    // Loading the scene again within the same MenuScene keeps the settings store, so the new menu
    // finds the refusal given above.
    m.f.engine.loadScene(0); // the menu again, as on the next start
    m.frames(2);
    EXPECT_FALSE(m.active(C + "Consent"));
}

TEST(Menu, KeyboardFocusWalksThePageAndPressesWhatATouchWould) {
    MenuScene m;
    m.start();
    m.frames(2);
    EXPECT_TRUE(m.input->navigating());
    m.nav(NavAction::Down); // the first key only shows the focus, on "Play"
    ASSERT_NE(m.input->focusedButton(), nullptr);
    EXPECT_EQ(m.input->focusedButton()->name(), "Play");
    EXPECT_TRUE(m.active(C + "FirstPage/Cursor"));
    // Two steps lead from "Play" to "Settings", so one button lies between them. The key before
    // these moved nothing, as it only brought the focus up.
    m.nav(NavAction::Down);
    m.nav(NavAction::Down);
    EXPECT_EQ(m.input->focusedButton()->name(), "Settings");
    m.nav(NavAction::Submit);
    // nav() runs a single frame, and a press takes two, its start and its end, so one more is run
    // before the page is checked.
    m.frames(1);
    EXPECT_TRUE(m.active(C + "Settings"));
    // The new page's first button; Back presses Return.
    EXPECT_EQ(m.input->focusedButton()->name(), "Sound");
    m.nav(NavAction::Back);
    m.frames(1);
    EXPECT_TRUE(m.active(C + "FirstPage"));
    // Locked tiles are passed by: with only level 1 open, right from tile 1 finds no tile.
    m.press("Play");
    m.press("Level Mode");
    m.nav(NavAction::Down);
    ASSERT_NE(m.input->focusedButton(), nullptr);
    EXPECT_EQ(m.input->focusedButton()->getComponent<Level>()->level, 1);
    // The name "LEVEL" does not say which tile has the focus, so the level number is compared as
    // well: it must still be 1.
    m.nav(NavAction::Right);
    EXPECT_EQ(m.input->focusedButton()->name(), "LEVEL");
    EXPECT_EQ(m.input->focusedButton()->getComponent<Level>()->level, 1);
    // A touch hides the focus again.
    m.tap(*m.object(C + "Title"));
    EXPECT_FALSE(m.active(C + "LevelPanel/Cursor"));
}
