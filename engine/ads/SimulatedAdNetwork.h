// Our own ad network behind the advertising client: loads answer after a delay in real
// time with an ad, no fill or a failure as configured; a shown interstitial is a
// full-screen house card whose close control appears after a countdown, a shown rewarded
// video is a countdown that grants its reward only when it runs to its end and can be
// closed at any moment, forfeiting it. Both are drawn as objects under the main camera and
// follow it through scene loads. Every event is queued and raised at the start of a frame.
#pragma once

#include "engine/ads/AdClient.h"
#include "engine/ads/AdConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class TextMesh;
class SpriteRenderer;
class Joystick;
} // namespace engine

namespace engine::ads {

class SimulatedAdNetwork : public Subsystem, public AdClient {
public:
    // Names of the shown card's objects; a touch (or a scripted press) on the close or the
    // visit control acts on the ad.
    static constexpr const char* kCardName = "Ad Card";
    static constexpr const char* kCloseName = "Ad Close";
    static constexpr const char* kVisitName = "Ad Visit";

    enum class Format { Interstitial, Rewarded };
    // Every load the game asked for, as the network received it.
    struct RequestRecord {
        Format format;
        std::string adUnitId;
        AdRequest request;
    };

    // Joins the engine's frame loop until destroyed. Construct it before the render system
    // is added only if the card must be placed before drawing; it follows the camera as a
    // child either way.
    SimulatedAdNetwork(Engine& engine, AdConfig config);
    ~SimulatedAdNetwork() override;

    void initialize(const std::string& appId) override;
    bool initialized() const override { return initialized_; }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& rewardBasedVideo() override;
    const AdUnits& configuredUnits() const override { return config_.units; }

    void beginFrame() override;
    void endFrame() override;

    const AdConfig& config() const { return config_; }
    const std::vector<RequestRecord>& requests() const { return requests_; }
    std::size_t pendingEvents() const { return queue_.size(); }
    bool showing() const { return showing_.active; }
    Format showingFormat() const { return showing_.format; }
    // Seconds the shown ad has been on screen.
    double shownFor() const;
    // The close control is there to be touched (an interstitial after its countdown, a
    // rewarded video at once).
    bool closeAvailable() const;
    // As a touch on the close or the visit control of the shown ad.
    void pressClose();
    void pressVisit();

    class Ad;

private:
    class Interstitial;
    class Rewarded;
    enum class Kind : std::uint8_t { Loaded, FailedToLoad, Opening, Closed, Leaving, Rewarded };
    struct Pending {
        double due;
        std::uint64_t seq;
        std::weak_ptr<Ad> ad;
        std::uint32_t generation;
        Kind kind;
        std::string reason;
    };
    struct Showing {
        bool active = false;
        Format format = Format::Interstitial;
        std::weak_ptr<Ad> ad;
        double startedAt = 0;
    };
    struct View {
        Handle<SceneObject> root, close, visit, bar;
        Handle<TextMesh> closeText, status;
        std::vector<Handle<Joystick>> hidden; // stick controls switched off under the card
        int shownSecond = -1;
        bool closeOpen = false;
    };

    friend class Ad;
    void load(Ad& ad, Format format, const std::string& adUnitId, const AdRequest& request);
    bool show(Ad& ad, Format format);
    void queue(Ad& ad, Kind kind, double delay, std::string reason = {});
    void deliver(const Pending& p);
    void endShowing();
    void handleTouches();
    void placeView();
    void buildView();
    void dropView();
    double unitRoll();
    double now() const;

    Engine& engine_;
    AdConfig config_;
    Random random_;
    bool initialized_ = false;
    std::shared_ptr<Rewarded> rewarded_;
    std::vector<std::weak_ptr<Ad>> ads_;
    std::vector<Pending> queue_;
    std::uint64_t seq_ = 0;
    std::vector<RequestRecord> requests_;
    Showing showing_;
    View view_;
};

} // namespace engine::ads
