/*
 * Runs the advertising manager against a simulated network: the menu scene creates the manager,
 * which asks for an interstitial and a rewarded video, and the play scene then holds the player
 * whom a watched video can revive. The manager is reached through a static pointer and outlives
 * scene changes, while the player and the panel are rebuilt with each load of the play scene. Ads
 * answer after simulated time, so the cases advance frames or seconds before they look at the
 * outcome. The last case measures how often starting a level brings up an ad.
 */
#include "FlowScene.h"

#include "engine/core/SceneObject.h"
#include "game/Names.h"
#include "game/ads/AdManag.h"
#include "game/combat/UnitLife.h"
#include "game/flow/GameManag.h"
#include "game/flow/LevelGenerator.h"
#include "game/flow/LevelNum.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using engine::ads::AdConfig;
using engine::ads::SimulatedAdNetwork;
using flow_test::CapturedLog;
using flow_test::FlowScene;

namespace {

// With no delay a load is answered by the next frame, so the cases run a frame before showing
// anything. The video lasts 2 seconds: 2.1 seconds run past its end, 1 second stops inside it.
AdConfig quick() {
    AdConfig c;
    c.delay = 0;
    c.closeAfter = 0;
    c.videoLength = 2;
    return c;
}

// The menu's GameManager, advertising initialised as the menu does; the play scene holds a
// dead player "Perso" (life below 0, its pause button hidden) and the revive panel shown.
struct AdScene {
    FlowScene f;
    CapturedLog log;

    explicit AdScene(AdConfig c = quick(), bool init = true) : f(1, c) {
        f.buildMenu = [this](Scene&) { f.make("templates/flow/game-manager.json"); };
        f.buildPlay = [](Scene& s) {
            SceneObject& perso = s.createObject(names::Perso);
            SceneObject& pause = s.createObject("Pause");
            pause.setActive(false);
            auto& life = perso.addComponent<UnitLife>();
            life.Joueur = true;
            life.MaxHp = -5;
            life.PauseButton = &pause;
            s.createObject(names::DeathOption);
        };
        // The builders must be set before the loads that run them. The menu comes first because it
        // creates the manager that InitAd needs; the play scene is then loaded under an already
        // initialised manager.
        f.engine.loadScene(0);
        if (init)
            manager().InitAd();
        f.engine.loadScene(1);
    }
    AdManag& manager() { return *AdManag::Instance; }
    SimulatedAdNetwork& net() { return *f.ads; }
    UnitLife& perso() { return *f.scene().find(names::Perso)->getComponent<UnitLife>(); }
    bool panelShown() { return f.scene().find(names::DeathOption) != nullptr; }
};

} // namespace

TEST(AdManag, ConsentExtraOnEveryRequest) {
    struct Case {
        const char* why;
        int persoAd; // -1: never written
        bool npa;
    };
    const Case cases[] = {
        {"absent reads as 1: personalised", -1, false},
        {"accepted", 1, false},
        {"refused", 0, true},
        {"any other value behaves as refused", 2, true},
    };
    for (const Case& k : cases) {
        FlowScene f(1, quick());
        if (k.persoAd >= 0)
            GameSettings::set(f.engine, GameSettings::PersoAd, k.persoAd);
        f.buildMenu = [&](Scene&) { f.make("templates/flow/game-manager.json"); };
        f.engine.loadScene(0);
        CapturedLog log;
        AdManag::Instance->InitAd();
        EXPECT_TRUE(log.has("init"));
        f.frames(1);
        AdManag::Instance->InterstitialHandleOnAdClosed(); // a later request too
        // Three requests: the interstitial and the video that InitAd loads, then the fresh
        // interstitial that the close handler asks for. Consent must be on the last as well as on
        // the first two.
        ASSERT_EQ(f.ads->requests().size(), 3u) << k.why;
        for (auto& r : f.ads->requests()) {
            const std::string* npa = r.request.extra("npa");
            EXPECT_EQ(npa != nullptr, k.npa) << k.why;
            if (npa) {
                EXPECT_EQ(*npa, "1");
            }
            EXPECT_EQ(r.request.extras.size(), k.npa ? 1u : 0u) << k.why;
        }
    }
}

TEST(AdManag, NothingShowsWithoutAFillAndTheLevelIsStillBuilt) {
    AdConfig c = quick();
    c.fill = 0;
    AdScene s(c);
    s.f.buildPlay = [&](Scene& sc) {
        sc.createObject(names::LevelPermaData).addComponent<LevelNum>().Level = 1;
        auto& gen = sc.createObject("Level Generator").addComponent<LevelGenerator>();
        gen.LevelGenerate = {s.f.content->findTemplate("levels/level01.json")};
    };
    // The constructor has already loaded the play scene with its own builder, so the replacement
    // takes effect only through this second load.
    s.f.engine.loadScene(1);
    s.f.frames(10);
    s.manager().ShowVideo();
    s.manager().ShowRewardVideo();
    EXPECT_FALSE(s.net().showing());
    EXPECT_NE(s.f.scene().find("Niveau 1"), nullptr);
}

TEST(AdManag, ALateInterstitialIsShownOnlyOnceLoadedAndAClosedOneIsReplaced) {
    AdConfig c = quick();
    c.delay = 1.5;
    AdScene s(c);
    s.manager().ShowVideo();
    EXPECT_FALSE(s.net().showing()) << "asked before the load answered";
    s.f.seconds(1.6);
    s.manager().ShowVideo();
    ASSERT_TRUE(s.net().showing());
    auto shown = s.manager().interstitial;
    s.net().pressClose();
    s.f.frames(1);
    EXPECT_NE(s.manager().interstitial, shown) << "the close asks for a fresh one";
    EXPECT_TRUE(shown->destroyed());
    s.f.seconds(1.6);
    EXPECT_TRUE(s.manager().interstitial->isLoaded());
}

TEST(AdManag, LeavingForTheAdvertiserReplacesTheInterstitial) {
    AdScene s;
    s.f.frames(1);
    s.manager().ShowVideo();
    auto shown = s.manager().interstitial;
    s.net().pressVisit();
    s.f.frames(2);
    EXPECT_NE(s.manager().interstitial, shown);
    EXPECT_TRUE(s.manager().interstitial->isLoaded());
}

TEST(AdManag, AVideoWatchedToTheEndRevivesThePlayer) {
    AdScene s;
    s.f.frames(1);
    s.f.engine.time().timeScale = 0; // the final death
    s.manager().ShowRewardVideo();
    ASSERT_TRUE(s.net().showing());
    // The game's time scale is 0 here, so the 2 second video can only end if the ads run on
    // unscaled time.
    s.f.seconds(2.1);
    EXPECT_FLOAT_EQ(s.f.engine.time().timeScale, 1);
    EXPECT_FLOAT_EQ(s.perso().MaxHp, 120);
    EXPECT_TRUE(s.perso().ReviveNumber) << "the next death offers no revive";
    EXPECT_TRUE(s.f.scene().find("Pause") != nullptr);
    EXPECT_FALSE(s.panelShown());
    // A new video is loaded after the close; a second InitAd does not double the handlers.
    s.manager().InitAd();
    s.f.frames(1);
    // With two handlers one video would pay its reward twice.
    EXPECT_EQ(s.net().rewardBasedVideo().OnAdRewarded.count(), 1u);
    EXPECT_TRUE(s.net().rewardBasedVideo().isLoaded());
}

TEST(AdManag, AVideoClosedBeforeItsEndRevivesNobody) {
    AdScene s;
    s.f.frames(1);
    s.manager().ShowRewardVideo();
    s.f.seconds(1);
    s.net().pressClose();
    // Runs past the moment the video would have ended, so a late reward would show up.
    s.f.seconds(3);
    EXPECT_LT(s.perso().MaxHp, 0);
    EXPECT_FALSE(s.perso().ReviveNumber);
    EXPECT_TRUE(s.panelShown());
    EXPECT_TRUE(s.net().rewardBasedVideo().isLoaded()) << "reloaded after the close";
}

TEST(AdManag, ARewardAfterThePlayerRestartedRevivesNobody) {
    AdScene s;
    s.f.frames(1);
    s.manager().ShowRewardVideo();
    s.f.seconds(1);
    // The reload builds a new player with life -5, so it is given 120 to count as alive. The
    // reward from the old video then finds nobody dead and must leave life and revive alone.
    s.f.engine.loadScene(1); // "Restart" under the video
    s.perso().MaxHp = 120;   // the fresh fighter
    s.f.seconds(2);
    EXPECT_FALSE(s.net().showing());
    EXPECT_FLOAT_EQ(s.perso().MaxHp, 120);
    EXPECT_FALSE(s.perso().ReviveNumber) << "the new life keeps its own revive";
    EXPECT_TRUE(s.log.has("nobody revived"));
}

TEST(AdManag, EventsThatArriveAfterASceneChangeReachTheSurvivingManager) {
    AdConfig c = quick();
    c.delay = 1;
    AdScene s(c);
    s.f.frames(10);
    // The requests are still unanswered. Loading the menu builds the manager's template again, and
    // the answers must reach the manager that Instance names afterwards.
    s.f.engine.loadScene(0);
    s.f.engine.loadScene(1);
    s.f.seconds(1);
    EXPECT_TRUE(s.manager().interstitial->isLoaded());
    s.manager().ShowVideo();
    EXPECT_TRUE(s.net().showing());
}

TEST(LevelGenerator, AsksForAnInterstitialAboutOneStartInThreeAndNeverWithLevelOne) {
    for (int sceneLevel : {0, 2, 1}) {
        AdScene s;
        s.f.frames(1);
        int shown = 0;
        const int starts = 300;
        for (int i = 0; i < starts; ++i) {
            // Checked on each start, so that a missing ad can only be due to the level or the
            // draw, not to a load still under way.
            ASSERT_TRUE(s.manager().interstitial->isLoaded());
            SceneObject& o = s.f.scene().createObject("Level Generator");
            o.addComponent<LevelGenerator>().Level = sceneLevel;
            s.f.frames(1);
            if (s.net().showing()) {
                ++shown;
                s.net().pressClose();
                s.f.frames(2);
            }
            s.f.scene().destroy(o);
        }
        if (sceneLevel == 1) {
            EXPECT_EQ(shown, 0);
        } else {
            // One start in three gives 100 out of 300 with a standard deviation near 8, so 70 to
            // 130 leaves more than three deviations on each side.
            EXPECT_GT(shown, 70) << "level " << sceneLevel;
            EXPECT_LT(shown, 130) << "level " << sceneLevel;
        }
    }
}
