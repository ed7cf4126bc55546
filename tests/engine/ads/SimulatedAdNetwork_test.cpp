/*
 * Runs a simulated ad network inside an engine stepped frame by frame and compares the events it
 * raises with an expected journal. AdFixture owns the engine and the network, and its handlers
 * append one string per event, so order and repeats are checked together. The usual path is
 * initialize, create and subscribe, load, run frames until the answer arrives, then show and
 * close. The AdConfig tests at the end need no engine and feed flag and JSON text straight to the
 * parsers.
 */
#include "engine/ads/SimulatedAdNetwork.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::ads;

namespace {

// seconds() counts 60 frames to the second, so this step and that factor have to change together.
constexpr float kFrame = 1.0f / 60.0f;

// An engine with the network joined and a journal of every event it raised.
struct AdFixture {
    // Must stay declared before net, which is constructed from it. Members are destroyed in
    // reverse order, so the engine also outlives the network.
    Engine engine{1};
    SimulatedAdNetwork net;
    std::vector<std::string> events;
    std::shared_ptr<InterstitialAd> ad;

    explicit AdFixture(AdConfig config = {}) : net(engine, config) {}

    // Kept out of the constructor so that a test can load an ad before the network is initialised.
    void initialize() { net.initialize(net.config().units.app); }
    // An empty unit stands for the configured interstitial unit. The handlers capture this, so the
    // fixture must stay in place for as long as the ad can still raise events.
    std::shared_ptr<InterstitialAd> interstitial(const std::string& unit = "") {
        auto a = net.createInterstitial(unit.empty() ? net.config().units.interstitial : unit);
        a->OnAdLoaded.subscribe([this] { events.push_back("loaded"); });
        a->OnAdFailedToLoad.subscribe(
            [this](const std::string& why) { events.push_back("failed: " + why); });
        a->OnAdClosed.subscribe([this] { events.push_back("closed"); });
        a->OnAdLeavingApplication.subscribe([this] { events.push_back("leaving"); });
        return a;
    }
    // The "video " prefix keeps these entries apart from interstitial ones in the shared journal.
    // A reward is logged with its type, as in "reward revive".
    void watchRewarded() {
        auto& v = net.rewardBasedVideo();
        v.OnAdLoaded.subscribe([this] { events.push_back("video loaded"); });
        v.OnAdFailedToLoad.subscribe(
            [this](const std::string& why) { events.push_back("video failed: " + why); });
        v.OnAdClosed.subscribe([this] { events.push_back("video closed"); });
        v.OnAdRewarded.subscribe([this](const Reward& r) { events.push_back("reward " + r.type); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one. For example, 1.4 s gives 84 frames and 0 s gives none.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

} // namespace

TEST(SimulatedAdNetwork, LoadsAnswerAfterTheDelayAndOnlyInsideTheFrameLoop) {
    AdConfig c;
    c.delay = 1.5;
    AdFixture f(c);
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    EXPECT_TRUE(f.events.empty()); // never from inside the game's own call
    // 84 frames reach 1.4 s, short of the 1.5 s delay, and 12 more reach 1.6 s. The margin of six
    // frames on either side keeps rounding in the summed steps from deciding the result.
    f.seconds(1.4);
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(ad->isLoaded());
    f.seconds(0.2);
    EXPECT_EQ(f.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad->isLoaded());
}

TEST(SimulatedAdNetwork, LoadOutcomes) {
    struct Case {
        const char* why;
        double fill, fail;
        bool initialise;
        std::string unit;
        std::string expected;
    };
    // The third row sets both fill and fail to 1 and expects a network error, so a failure takes
    // precedence over an available ad.
    const Case cases[] = {
        {"a full fill always loads", 1, 0, true, "", "loaded"},
        {"no fill at all", 0, 0, true, "", "failed: no fill"},
        {"every request fails", 1, 1, true, "", "failed: network error"},
        {"a load before initialising fails", 1, 0, false, "",
         "failed: the ad client is not initialised"},
        {"an ad unit the network does not serve", 1, 0, true, "someone-else",
         "failed: unknown ad unit \"someone-else\""},
    };
    for (const Case& k : cases) {
        AdConfig c;
        c.fill = k.fill;
        c.fail = k.fail;
        c.delay = 0.5;
        AdFixture f(c);
        if (k.initialise)
            f.initialize();
        auto ad = f.interstitial(k.unit);
        ad->loadAd(AdRequest{});
        f.seconds(1);
        // Comparing the whole journal also proves that each load gets exactly one answer, since 1
        // s is twice the delay.
        EXPECT_EQ(f.events, std::vector<std::string>{k.expected}) << k.why;
        EXPECT_EQ(ad->isLoaded(), k.expected == "loaded") << k.why;
    }
}

TEST(SimulatedAdNetwork, HalfFillGivesAboutHalfTheAdsAndTheSameSeedTheSameOnes) {
    AdConfig c;
    c.fill = 0.5;
    c.delay = 0;
    // Each run builds a new fixture from the same config and the same engine seed, so both runs
    // must give the same string of 200 digits.
    auto run = [&] {
        AdFixture f(c);
        f.initialize();
        std::string pattern;
        for (int i = 0; i < 200; ++i) {
            auto ad = f.interstitial();
            ad->loadAd(AdRequest{});
            // Even with a delay of 0 the answer comes from the frame loop, so one frame has to
            // pass before isLoaded is read.
            f.frames(1);
            pattern += ad->isLoaded() ? '1' : '0';
        }
        return pattern;
    };
    const std::string a = run();
    EXPECT_EQ(a, run());
    const auto loaded = std::count(a.begin(), a.end(), '1');
    // With 200 loads at one half, 100 are expected with a standard deviation of about 7. The
    // limits are some four deviations away, wide enough for an ordinary seed yet narrow enough to
    // catch a wrong fill rate.
    EXPECT_GT(loaded, 70);
    EXPECT_LT(loaded, 130);
}

TEST(SimulatedAdNetwork, ALaterLoadReplacesTheAnswerOfAnEarlierOne) {
    AdConfig c;
    c.delay = 1;
    AdFixture f(c);
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    f.seconds(0.5);
    ad->loadAd(AdRequest{}); // answered 1 s from now; the first answer is dropped
    // This is 1.25 s after the first load, whose answer was due at 1 s, so an empty journal shows
    // it was dropped. The second answer is due at 1.5 s and has arrived by 1.75 s.
    f.seconds(0.75);
    EXPECT_TRUE(f.events.empty());
    f.seconds(0.5);
    EXPECT_EQ(f.events, std::vector<std::string>{"loaded"});
}

TEST(SimulatedAdNetwork, ADestroyedAdHearsNothingMore) {
    AdConfig c;
    c.delay = 1;
    AdFixture f(c);
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    ad->destroy();
    // Runs well past the 1 s at which the pending answer was due. Showing the destroyed ad
    // afterwards must not put anything on screen.
    f.seconds(2);
    EXPECT_TRUE(f.events.empty());
    EXPECT_FALSE(ad->isLoaded());
    ad->show();
    EXPECT_FALSE(f.net.showing());
}

TEST(SimulatedAdNetwork, InterstitialClosesOnlyAfterItsCountdown) {
    AdConfig c;
    c.delay = 0;
    c.closeAfter = 3;
    AdFixture f(c);
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    f.frames(1);
    ad->show();
    EXPECT_TRUE(f.net.showing());
    EXPECT_FALSE(ad->isLoaded()); // a shown ad is spent
    // A press at 2 s falls within the 3 s countdown and must be ignored. The next one comes at 3.1
    // s and closes the ad.
    f.seconds(2);
    f.net.pressClose();
    EXPECT_TRUE(f.net.showing()) << "the close control is not there yet";
    f.seconds(1.1);
    f.net.pressClose();
    EXPECT_FALSE(f.net.showing());
    // A frame is run before the journal is read, so the test does not depend on the close being
    // reported from inside pressClose.
    f.frames(1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"loaded", "closed"}));
}

TEST(SimulatedAdNetwork, VisitingTheHouseAdLeavesTheApplicationThenCloses) {
    AdConfig c;
    c.delay = 0;
    AdFixture f(c);
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    f.frames(1);
    ad->show();
    // Visiting ends the ad by itself: pressClose is not called, yet "closed" must follow
    // "leaving".
    f.net.pressVisit();
    f.frames(1);
    EXPECT_EQ(f.events, (std::vector<std::string>{"loaded", "leaving", "closed"}));
}

TEST(SimulatedAdNetwork, RewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* why;
        double closeAt; // seconds after show; < 0: never closed by the player
        std::vector<std::string> after;
    };
    // A reward has to come before the close, so the game already knows of it when the video goes
    // away.
    const Case cases[] = {
        {"watched to the end", -1, {"video loaded", "reward revive", "video closed"}},
        {"closed halfway forfeits the reward", 2.5, {"video loaded", "video closed"}},
        {"closed at once", 0, {"video loaded", "video closed"}},
    };
    for (const Case& k : cases) {
        AdConfig c;
        c.delay = 0;
        c.videoLength = 5;
        AdFixture f(c);
        f.initialize();
        f.watchRewarded();
        auto& video = f.net.rewardBasedVideo();
        video.loadAd(AdRequest{}, c.units.rewarded);
        f.frames(1);
        ASSERT_TRUE(video.isLoaded()) << k.why;
        video.show();
        EXPECT_TRUE(f.net.closeAvailable()) << "a video can be closed at any moment";
        // A closeAt of 0 runs no frames and closes right after show, while a negative one skips
        // the press and lets the 5 s video run out.
        if (k.closeAt >= 0) {
            f.seconds(k.closeAt);
            f.net.pressClose();
        }
        // Six more seconds pass the end of the video in every case. For the one closed at 2.5 s
        // this reaches 8.5 s, so a late reward would show up in the journal.
        f.seconds(6);
        EXPECT_EQ(f.events, k.after) << k.why;
        EXPECT_FALSE(f.net.showing()) << k.why;
    }
}

TEST(SimulatedAdNetwork, CountdownsRunInRealTimeWhileTheGameIsPaused) {
    AdConfig c;
    c.delay = 0;
    c.videoLength = 1;
    AdFixture f(c);
    f.initialize();
    f.watchRewarded();
    // With a scale of 0 the game's scaled time stands still, so both the load and the 1 s video
    // can finish only if they count real frame time.
    f.engine.time().timeScale = 0; // the player's final death stops the game
    auto& video = f.net.rewardBasedVideo();
    video.loadAd(AdRequest{}, c.units.rewarded);
    f.frames(1);
    video.show();
    f.seconds(1.1);
    EXPECT_EQ(f.events.back(), "video closed");
    EXPECT_EQ(f.events[1], "reward revive");
}

TEST(SimulatedAdNetwork, RequestsKeepTheirExtras) {
    AdFixture f;
    f.initialize();
    AdRequest r;
    r.addExtra("npa", "1");
    f.interstitial()->loadAd(r);
    f.net.rewardBasedVideo().loadAd(AdRequest{}, f.net.config().units.rewarded);
    // No frame has run yet, so requests must be recorded by loadAd itself and in call order. The
    // size is asserted first because the lines below index into the list.
    ASSERT_EQ(f.net.requests().size(), 2u);
    ASSERT_NE(f.net.requests()[0].request.extra("npa"), nullptr);
    EXPECT_EQ(*f.net.requests()[0].request.extra("npa"), "1");
    // The second request was made without extras, so finding "npa" here would mean they leak from
    // one request to another.
    EXPECT_EQ(f.net.requests()[1].request.extra("npa"), nullptr);
    EXPECT_EQ(f.net.requests()[1].format, SimulatedAdNetwork::Format::Rewarded);
}

TEST(SimulatedAdNetwork, TheCardIsDrawnUnderTheCameraAndATouchOnItsCloseControlCloses) {
    AdConfig c;
    c.delay = 0;
    c.closeAfter = 0.5;
    AdFixture f(c);
    Input input(f.engine);
    SceneObject& camObj = f.engine.scene().createObject("Main Camera");
    // An off-centre camera with its own view size makes the touch land on the control only if the
    // card follows the camera rather than the world origin.
    camObj.transform().setPosition(Vec3{3, 2, -10});
    camObj.addComponent<Camera>().orthographicSize = 8;
    f.initialize();
    auto ad = f.interstitial();
    ad->loadAd(AdRequest{});
    f.frames(1);
    ad->show();
    f.frames(1);
    SceneObject* card = f.engine.scene().find(SimulatedAdNetwork::kCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent(), &camObj);
    // 0.6 s outlasts the 0.5 s countdown, so the close control is available when it is touched.
    f.seconds(0.6);
    input.press(SimulatedAdNetwork::kCloseName); // a touch at the control's screen position
    f.frames(2);
    EXPECT_FALSE(f.net.showing());
    EXPECT_EQ(f.engine.scene().find(SimulatedAdNetwork::kCardName), nullptr);
    EXPECT_EQ(f.events.back(), "closed");
}

TEST(AdConfig, FlagIsParsedStrictly) {
    struct Case {
        const char* flag;
        bool ok;
        const char* errorHas;
    };
    // "nan" needs its own row because common number parsers accept it, and a NaN compares false
    // with both ends of a range. Trailing text, empty items and repeated names are refused as
    // well.
    const Case cases[] = {
        {"fill=0.5,delay=1.5,fail=0.2", true, ""},
        {"fill=0", true, ""},
        {"close=0,video=2,seed=7", true, ""},
        {"", false, "expected items"},
        {"fill", false, "not name=value"},
        {"fill=", false, "not name=value"},
        {"fill=0.5,", false, "not name=value"},
        {"fill=half", false, "fill=half is not a number"},
        {"fill=1.5", false, "outside 0..1"},
        {"delay=-1", false, "outside 0..600"},
        {"fill=nan", false, "not a number"},
        {"fill=0.5x", false, "not a number"},
        {"speed=2", false, "unknown setting 'speed'"},
        {"fill=0.5,fill=0.6", false, "given twice"},
        {"seed=-3", false, "not a whole number"},
    };
    for (const Case& k : cases) {
        AdConfig c;
        std::string error;
        EXPECT_EQ(parseAdFlag(k.flag, c, error), k.ok) << k.flag;
        if (!k.ok) {
            EXPECT_NE(error.find(k.errorHas), std::string::npos) << k.flag << ": " << error;
            // Rows such as "fill=0.5,fill=0.6" start with a valid item, so a parser that stored
            // values as it read them would leave 0.5 behind.
            EXPECT_EQ(c.fill, AdConfig{}.fill) << "a refused flag changes nothing";
        }
    }
    AdConfig c;
    std::string error;
    ASSERT_TRUE(parseAdFlag("fill=0.5,delay=1.5,fail=0.2", c, error));
    EXPECT_DOUBLE_EQ(c.fill, 0.5);
    EXPECT_DOUBLE_EQ(c.delay, 1.5);
    EXPECT_DOUBLE_EQ(c.fail, 0.2);
}

TEST(AdConfig, FileIsCheckedKeyByKey) {
    struct Case {
        const char* json;
        bool ok;
        const char* errorHas;
    };
    // The second argument of parseAdConfig names the source and begins the key errors, followed by
    // the key at fault. A "note" is accepted, but a misspelt key such as "filll" is an error
    // rather than being skipped.
    const Case cases[] = {
        {R"({"note": "x", "app": "a-1", "fill": 0.25, "closeAfter": 2})", true, ""},
        {R"({"fill": "all"})", false, "ads.json: fill: expected a number in 0..1"},
        {R"({"app": "has space"})", false, "ads.json: app: expected an identifier"},
        {R"({"filll": 1})", false, "ads.json: filll: unknown key"},
        {R"([1])", false, "expected an object"},
        {R"({"fill": )", false, "malformed JSON"},
    };
    for (const Case& k : cases) {
        AdConfig c;
        std::string error;
        EXPECT_EQ(parseAdConfig(k.json, "ads.json", c, error), k.ok) << k.json;
        if (!k.ok) {
            EXPECT_NE(error.find(k.errorHas), std::string::npos) << k.json << ": " << error;
        }
    }
}
