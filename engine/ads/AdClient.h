// The advertising client as the game sees it: initialise with an application identifier,
// interstitials made per ad unit, one shared rewarded-video client, requests with extra
// key/value pairs, loaded queries, show and destroy. Its events (loaded, failed to load,
// closed, leaving the application, rewarded) are raised on the main thread, inside the
// frame loop, never from inside a call the game makes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::ads {

// One ad request: the extras travel with the load ("npa" = "1" asks for non-personalised
// ads).
struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;

    AdRequest& addExtra(std::string key, std::string value);
    // The value of an extra, or null.
    const std::string* extra(std::string_view key) const;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// The handlers of one event, called in the order they subscribed. A handler may subscribe
// or unsubscribe others (or itself) while the event is being raised: the change applies
// from the next raise.
template <class... Args> class AdEvent {
public:
    using Handler = std::function<void(const Args&...)>;

    int subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void unsubscribe(int id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { handlers_.clear(); }
    std::size_t count() const { return handlers_.size(); }
    void raise(const Args&... args) const {
        auto copy = handlers_;
        for (auto& e : copy)
            e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};

// One interstitial of one ad unit. Load it with a request, ask whether it is loaded, show
// it once; destroy it to drop it (its pending events are dropped with it).
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad; // the reason
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;

    virtual const std::string& adUnitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows a loaded ad over the game; does nothing otherwise.
    virtual void show() = 0;
    virtual void destroy() = 0;
    virtual bool destroyed() const = 0;
};

// The one rewarded-video client of the package, reloaded with each request.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<Reward> OnAdRewarded; // the video was watched to its end

    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

// The identifiers the configuration gives the game to use.
struct AdUnits {
    std::string app;
    std::string interstitial;
    std::string rewarded;
};

class AdClient {
public:
    virtual ~AdClient() = default;

    virtual void initialize(const std::string& appId) = 0;
    virtual bool initialized() const = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
    virtual const AdUnits& configuredUnits() const = 0;

    // The client joined to this engine's frame loop, or null when the run has none.
    static AdClient* of(Engine& engine);
};

} // namespace engine::ads
