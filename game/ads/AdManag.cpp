/*
 * Keeps an interstitial and a rewarded video requested, and turns a granted reward into a revived
 * fighter. InitAd has to run before anything can be shown: it initialises the client once,
 * requests both ads and subscribes to the rewarded video, whose close event then requests the next
 * one. ShowRewardVideo notes which lives are at stake and the reward handler consumes that list
 * later, so the two share toRevive_ while the video plays. Without an ad client, requests and
 * shows do nothing beyond one log line.
 */
#include "game/ads/AdManag.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/device/Log.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/flow/GameSettings.h"

namespace game {

void AdManag::describe(engine::FieldTable<AdManag>& t) {
    t.field("GameState", &AdManag::GameState, "not used by the manager")
        .field("appIdGlob", &AdManag::appIdGlob, "application identifier; empty: ads.json's")
        .field("InterstitialId", &AdManag::InterstitialId, "interstitial unit; empty: ads.json's")
        .field("RewardId", &AdManag::RewardId, "rewarded unit; empty: ads.json's")
        .field("InitMobilAd", &AdManag::InitMobilAd, "the ad client has been initialised");
}

engine::ads::AdClient* AdManag::client() {
    engine::ads::AdClient* c = engine::ads::AdClient::of(engine());
    if (!c && !saidNoClient_) {
        saidNoClient_ = true;
        engine::logLine("ads: this run has no ad client; no ads are requested or shown");
    }
    return c;
}

void AdManag::onCreate() {
    // Made the instance at creation, like the game manager on the same object, so that a
    // play scene started without the menu already finds it when its generator starts.
    if (Instance && Instance.get() != this) {
        scene().destroy(object());
        return;
    }
    Instance = this;
    scene().dontDestroyOnLoad(object());
    // Asks the engine directly rather than through client(), so a run without ads logs nothing at
    // creation. Identifiers already set on the object win; the configured units fill only the
    // empty ones.
    if (auto* c = engine::ads::AdClient::of(engine())) {
        const auto& units = c->configuredUnits();
        if (appIdGlob.empty())
            appIdGlob = units.app;
        if (InterstitialId.empty())
            InterstitialId = units.interstitial;
        if (RewardId.empty())
            RewardId = units.rewarded;
    }
}

void AdManag::onDestroyed() {
    // The interstitial is held by this manager and is destroyed with it, while the rewarded video
    // is the client's shared object, so only the handlers are taken off it.
    if (interstitial)
        interstitial->destroy();
    interstitial.reset();
    unsubscribeRewarded();
}

void AdManag::unsubscribeRewarded() {
    if (subscribedTo_ && subscribedTo_ == rewardBasedVideo) {
        subscribedTo_->OnAdClosed.unsubscribe(closedSub_);
        subscribedTo_->OnAdRewarded.unsubscribe(rewardedSub_);
    }
    subscribedTo_ = nullptr;
}

engine::ads::AdRequest AdManag::buildRequest() {
    engine::ads::AdRequest r;
    // Both kinds of ad build their request here at load time, so a change of consent counts from
    // the next load and not for an ad already loaded.
    if (GameSettings::get(engine(), GameSettings::PersoAd) != 1)
        r.addExtra("npa", "1");
    return r;
}

void AdManag::InitAd() {
    engine::logLine("init");
    engine::ads::AdClient* c = client();
    if (!c)
        return;
    if (!InitMobilAd) {
        c->initialize(appIdGlob);
        InitMobilAd = true;
    }
    RequestInterstitial();
    rewardBasedVideo = &c->rewardBasedVideo();
    RequestRewardBasedVideo();
    // Each return to the menu initialises again; the handlers are subscribed once, so a
    // reward revives once and a close asks for one new video.
    if (subscribedTo_ != rewardBasedVideo) {
        // The callbacks hold a handle instead of a raw this and test it before use, so an event
        // that arrives after the manager is gone does nothing.
        H<AdManag> self = this;
        closedSub_ = rewardBasedVideo->OnAdClosed.subscribe([self] {
            if (self)
                self->RewardHandleRewardBasedVideoClosed();
        });
        rewardedSub_ =
            rewardBasedVideo->OnAdRewarded.subscribe([self](const engine::ads::Reward& r) {
                if (self)
                    self->HandleRewardBasedVideoRewarded(r);
            });
        subscribedTo_ = rewardBasedVideo;
    }
}

void AdManag::RequestInterstitial() {
    engine::ads::AdClient* c = client();
    if (!c)
        return;
    // Each request makes a new ad object, so the previous one is destroyed first. The handlers go
    // on before loadAd so that an early event is not missed.
    if (interstitial)
        interstitial->destroy();
    interstitial = c->createInterstitial(InterstitialId);
    H<AdManag> self = this;
    interstitial->OnAdFailedToLoad.subscribe([self](const std::string&) {
        if (self)
            self->InterstitialHandleOnAdFailedToLoad();
    });
    interstitial->OnAdClosed.subscribe([self] {
        if (self)
            self->InterstitialHandleOnAdClosed();
    });
    interstitial->OnAdLeavingApplication.subscribe([self] {
        if (self)
            self->InterstitialHandleOnAdLeavingApplication();
    });
    interstitial->loadAd(buildRequest());
}

void AdManag::RequestRewardBasedVideo() {
    if (!rewardBasedVideo)
        return;
    rewardBasedVideo->loadAd(buildRequest(), RewardId);
}

void AdManag::ShowVideo() {
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
}

void AdManag::ShowRewardVideo() {
    if (!rewardBasedVideo || !rewardBasedVideo->isLoaded())
        return;
    // Starts from an empty list, since a video closed without a reward leaves its entries behind.
    toRevive_.clear();
    std::vector<UnitLife*> lives;
    scene().findObjectsOfType(lives, true);
    for (UnitLife* l : lives)
        if (l->object().name() == names::Perso)
            toRevive_.emplace_back(l);
    rewardBasedVideo->show();
}

void AdManag::HandleRewardBasedVideoRewarded(const engine::ads::Reward&) {
    // Time is set running before anyone is looked for, so the game resumes even when nobody is
    // left to revive.
    time().timeScale = 1;
    // A reward that arrives after the scene was rebuilt (the player restarted meanwhile)
    // finds none of the lives it was watched for and revives nobody: the fresh fighter is
    // alive and keeps its own revive.
    bool revived = false;
    for (auto& life : toRevive_) {
        UnitLife* l = life.get();
        if (!l)
            continue;
        l->MaxHp = kRevivedLife;
        l->ReviveJoueur();
        l->ReviveNumber = true;
        if (l->PauseButton)
            l->PauseButton->setActive(true);
        revived = true;
    }
    // Emptied after use, so a second reward without a new ShowRewardVideo revives nobody and ends
    // in the log line below.
    toRevive_.clear();
    if (!revived) {
        engine::logLine("ads: a reward arrived for a scene that is gone; nobody revived");
        return;
    }
    if (engine::SceneObject* panel = scene().find(names::DeathOption))
        panel->setActive(false);
}

} // namespace game
