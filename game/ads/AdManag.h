// The advertising manager on "GameManager": initialises the ad client, keeps one
// interstitial and the shared rewarded video loaded, shows the interstitial the level
// generator asks for and the rewarded video of the revive button, and revives the player
// when a video grants its reward. Every request honours the saved consent.
#pragma once

#include "engine/ads/AdClient.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class UnitLife;

class AdManag : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    static inline H<AdManag> Instance; // the surviving manager
    H<engine::SceneObject> GameState;  // set on the object; not used by the manager
    std::string appIdGlob;             // empty: the configured identifier
    std::string InterstitialId;
    std::string RewardId;
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    engine::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    bool InitMobilAd = false;

    static constexpr float kRevivedLife = 120;

    static void describe(engine::FieldTable<AdManag>& t);
    void onCreate() override;
    void onDestroyed() override;

    void InitAd();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ShowVideo();
    void ShowRewardVideo();
    void ShowBanner() {}

    void InterstitialHandleOnAdFailedToLoad() {}
    void InterstitialHandleOnAdClosed() { RequestInterstitial(); }
    void InterstitialHandleOnAdLeavingApplication() { RequestInterstitial(); }
    void HandleRewardBasedVideoRewarded(const engine::ads::Reward& reward);
    void RewardHandleRewardBasedVideoClosed() { RequestRewardBasedVideo(); }

    // A request with the consent extra "npa" = "1" unless "PersoAd" is 1.
    engine::ads::AdRequest buildRequest();

private:
    engine::ads::AdClient* client();
    void unsubscribeRewarded();

    engine::ads::RewardBasedVideoAd* subscribedTo_ = nullptr;
    int closedSub_ = 0, rewardedSub_ = 0;
    // The lives a shown video would revive: those of the scene it was shown in.
    std::vector<H<UnitLife>> toRevive_;
    bool saidNoClient_ = false;
};

} // namespace game
