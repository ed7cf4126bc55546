/*
 * Plays the part of an ad network inside the engine's frame loop. Loads, shows and button presses
 * change an ad's state at once but put their events in a queue, and beginFrame raises those that
 * are due, so handlers run from the loop and not from inside the game's call. At most one ad is on
 * screen at a time; its card is a set of scene objects under the main camera, rebuilt whenever
 * that camera or the card is gone. The client must be initialised with the configured application
 * identifier before a load can succeed.
 */
#include "engine/ads/SimulatedAdNetwork.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>

namespace engine::ads {

// Keeps keys unique: a second call with the same key replaces its value in place. Returns the
// request so calls can be chained.
AdRequest& AdRequest::addExtra(std::string key, std::string value) {
    for (auto& [k, v] : extras)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

// The pointer leads into extras, so adding another key may invalidate it.
const std::string* AdRequest::extra(std::string_view key) const {
    for (auto& [k, v] : extras)
        if (k == key)
            return &v;
    return nullptr;
}

AdClient* AdClient::of(Engine& engine) {
    return engine.subsystem<AdClient>();
}

// What both formats share: where the ad stands, and the load it waits for.
class SimulatedAdNetwork::Ad {
public:
    // The usual path is Idle, Loading, Loaded, Showing, Spent. A failed load goes back to Idle,
    // and a Spent ad can be loaded again. Destroyed is final: loadAd and show ignore such an ad,
    // and deliver drops its events.
    enum class State { Idle, Loading, Loaded, Showing, Spent, Destroyed };
    virtual ~Ad() = default;
    virtual void raise(Kind kind, const std::string& reason) = 0;

    // Not owned. The network's destructor sets it to null, so an ad the game still holds then
    // ignores loadAd and show.
    SimulatedAdNetwork* net = nullptr;
    State state = State::Idle;
    std::uint32_t generation = 0; // bumped by every load, so an older answer is dropped

protected:
    // The events both formats have; false for the one that is a format's own.
    template <class Format>
    static bool raiseShared(Format& ad, Kind kind, const std::string& reason) {
        switch (kind) {
        case Kind::Loaded:
            ad.OnAdLoaded.raise();
            return true;
        case Kind::FailedToLoad:
            ad.OnAdFailedToLoad.raise(reason);
            return true;
        case Kind::Opening:
            ad.OnAdOpening.raise();
            return true;
        case Kind::Closed:
            ad.OnAdClosed.raise();
            return true;
        case Kind::Leaving:
        case Kind::Rewarded:
            break;
        }
        return false;
    }
};

class SimulatedAdNetwork::Interstitial : public InterstitialAd, public SimulatedAdNetwork::Ad {
public:
    explicit Interstitial(std::string unit) : unit_(std::move(unit)) {}
    const std::string& adUnitId() const override { return unit_; }
    // Loading again while Loaded is allowed and gives up the ad in hand: the state returns to
    // Loading until the new answer arrives.
    void loadAd(const AdRequest& request) override {
        if (net && state != State::Destroyed && state != State::Showing)
            net->load(*this, Format::Interstitial, unit_, request);
    }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        if (net && state == State::Loaded)
            net->show(*this, Format::Interstitial);
    }
    // Repeated calls do nothing. Destroying the ad on screen takes its card away with no Closed
    // event, since deliver skips destroyed ads.
    void destroy() override {
        if (state == State::Destroyed)
            return;
        state = State::Destroyed;
        ++generation;
        if (net && net->showing_.active && net->showing_.ad.lock().get() == this)
            net->endShowing();
    }
    bool destroyed() const override { return state == State::Destroyed; }
    void raise(Kind kind, const std::string& reason) override {
        if (!raiseShared(*this, kind, reason) && kind == Kind::Leaving)
            OnAdLeavingApplication.raise();
    }

private:
    std::string unit_;
};

class SimulatedAdNetwork::Rewarded : public RewardBasedVideoAd, public SimulatedAdNetwork::Ad {
public:
    void loadAd(const AdRequest& request, const std::string& adUnitId) override {
        if (net && state != State::Showing)
            net->load(*this, Format::Rewarded, adUnitId, request);
    }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        if (net && state == State::Loaded)
            net->show(*this, Format::Rewarded);
    }
    void raise(Kind kind, const std::string& reason) override {
        if (!raiseShared(*this, kind, reason) && kind == Kind::Rewarded)
            OnAdRewarded.raise(Reward{"revive", 1});
    }
};

// random_ is seeded from config_, so config_ has to be declared before it in the class. Joining
// the engine comes last, when rewarded_ is ready to be used.
SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, AdConfig config)
    : engine_(engine), config_(std::move(config)), random_(config_.seed) {
    rewarded_ = std::make_shared<Rewarded>();
    rewarded_->net = this;
    queue_.reserve(16);
    engine_.addSubsystem(*this);
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    engine_.removeSubsystem(*this);
    // The game shares ownership of its interstitials and may keep them longer than the network, so
    // their back pointers are cleared here.
    for (auto& w : ads_)
        if (auto ad = w.lock())
            ad->net = nullptr;
    rewarded_->net = nullptr;
}

// The one clock for load delays, the close countdown and the video's length.
double SimulatedAdNetwork::now() const {
    return engine_.time().realtime;
}

double SimulatedAdNetwork::unitRoll() {
    // Dividing by 2^32 keeps the largest draw, 4294967295, just below 1. So fill = 1 accepts every
    // roll, while fill = 0 and fail = 0 accept none.
    return static_cast<double>(random_.nextU32()) / 4294967296.0; // 0 <= roll < 1
}

void SimulatedAdNetwork::initialize(const std::string& appId) {
    if (!validAdId(appId) || appId != config_.units.app) {
        logLine("ads: refused to initialise with the application identifier \"" + appId +
                "\" (configured: \"" + config_.units.app + "\")");
        return;
    }
    initialized_ = true;
}

// The list holds weak references: the game's pointer keeps the ad alive, and dropping it also
// drops the ad's pending events. The unit is not checked until a load.
std::shared_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitial(const std::string& unit) {
    auto ad = std::make_shared<Interstitial>(unit);
    ad->net = this;
    std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    ads_.push_back(std::static_pointer_cast<Ad>(ad));
    return ad;
}

RewardBasedVideoAd& SimulatedAdNetwork::rewardBasedVideo() {
    return *rewarded_;
}

// Every outcome, a refusal included, is told through a queued event. An uninitialised client or a
// wrong unit answers with no delay and draws no rolls.
void SimulatedAdNetwork::load(Ad& ad, Format format, const std::string& unit,
                              const AdRequest& request) {
    requests_.push_back({format, unit, request});
    // With a delay of 1 s, loads at 0 s and 0.5 s make generations 1 and 2. The answer due at 1 s
    // carries 1 and is dropped; the one due at 1.5 s is delivered.
    ++ad.generation;
    ad.state = Ad::State::Loading;
    const std::string& expected =
        format == Format::Interstitial ? config_.units.interstitial : config_.units.rewarded;
    if (!initialized_)
        return queue(ad, Kind::FailedToLoad, 0, "the ad client is not initialised");
    if (unit != expected)
        return queue(ad, Kind::FailedToLoad, 0, "unknown ad unit \"" + unit + "\"");
    // Both rolls are drawn for every request, so one setting never shifts the other's
    // sequence.
    const double failRoll = unitRoll(), fillRoll = unitRoll();
    if (failRoll < config_.fail)
        return queue(ad, Kind::FailedToLoad, config_.delay, "network error");
    // Fill applies to the requests that did not fail: with fail = 0.2 and fill = 0.5, about 0.8 *
    // 0.5 = 40% of loads succeed.
    if (fillRoll >= config_.fill)
        return queue(ad, Kind::FailedToLoad, config_.delay, "no fill");
    queue(ad, Kind::Loaded, config_.delay);
}

// A refused ad stays Loaded and can be shown later.
bool SimulatedAdNetwork::show(Ad& ad, Format format) {
    if (showing_.active)
        return false; // one full-screen ad at a time
    // The caller passes a plain reference, so the list is searched for the matching owner to get a
    // weak pointer from.
    for (auto& w : ads_)
        if (auto p = w.lock(); p.get() == &ad)
            showing_.ad = p;
    if (&ad == rewarded_.get())
        showing_.ad = std::static_pointer_cast<Ad>(rewarded_);
    ad.state = Ad::State::Showing;
    showing_.active = true;
    showing_.format = format;
    showing_.startedAt = now();
    queue(ad, Kind::Opening, 0);
    return true;
}

// Stores the ad weakly, with its generation at this moment, so deliver can tell whether the answer
// still applies. The sequence number orders events that fall due together.
void SimulatedAdNetwork::queue(Ad& ad, Kind kind, double delay, std::string reason) {
    std::weak_ptr<Ad> target;
    if (&ad == rewarded_.get())
        target = std::static_pointer_cast<Ad>(rewarded_);
    else
        for (auto& w : ads_)
            if (auto p = w.lock(); p.get() == &ad)
                target = p;
    queue_.push_back({now() + delay, ++seq_, target, ad.generation, kind, std::move(reason)});
}

double SimulatedAdNetwork::shownFor() const {
    return showing_.active ? now() - showing_.startedAt : 0;
}

bool SimulatedAdNetwork::closeAvailable() const {
    if (!showing_.active)
        return false;
    // A rewarded video can be closed from its first moment, at the cost of the reward; an
    // interstitial must first have been shown for closeAfter seconds.
    return showing_.format == Format::Rewarded || shownFor() >= config_.closeAfter;
}

// Leaves the ad's state and events alone. Callers that want a Closed event queue it themselves,
// through a pointer they locked before showing_ is reset.
void SimulatedAdNetwork::endShowing() {
    showing_ = {};
    dropView();
}

void SimulatedAdNetwork::pressClose() {
    if (!closeAvailable())
        return;
    auto ad = showing_.ad.lock();
    if (!ad)
        return endShowing();
    // A rewarded video closed before its end forfeits the reward: only the close is told.
    ad->state = Ad::State::Spent;
    queue(*ad, Kind::Closed, 0);
    endShowing();
}

void SimulatedAdNetwork::pressVisit() {
    if (!showing_.active || showing_.format != Format::Interstitial)
        return;
    auto ad = showing_.ad.lock();
    if (!ad)
        return endShowing();
    // The player follows the house ad: the game hears that it is being left, and the ad is
    // closed on the way.
    ad->state = Ad::State::Spent;
    // Both are due at the same time, so the order of these calls decides that Leaving is heard
    // before Closed.
    queue(*ad, Kind::Leaving, 0);
    queue(*ad, Kind::Closed, 0);
    endShowing();
}

void SimulatedAdNetwork::deliver(const Pending& p) {
    // This shared pointer keeps the ad alive while its handlers run, even if one of them drops the
    // game's last reference.
    auto ad = p.ad.lock();
    if (!ad || ad->state == Ad::State::Destroyed)
        return;
    if (p.kind == Kind::Loaded || p.kind == Kind::FailedToLoad) {
        if (p.generation != ad->generation || ad->state != Ad::State::Loading)
            return; // answers a load that a later one replaced
        // Set before the event is raised, so a handler of OnAdLoaded finds isLoaded() true and can
        // call show() at once.
        ad->state = p.kind == Kind::Loaded ? Ad::State::Loaded : Ad::State::Idle;
    }
    ad->raise(p.kind, p.reason);
}

void SimulatedAdNetwork::beginFrame() {
    // Touches come before the check for the video's end, so a close pressed in the very frame the
    // video completes still forfeits the reward. Events queued here or just below can go out in
    // this same frame.
    handleTouches();
    if (showing_.active) {
        auto ad = showing_.ad.lock();
        // The game may have dropped or destroyed the ad while it was on screen; the card then goes
        // without an event.
        if (!ad || ad->state != Ad::State::Showing) {
            endShowing();
        } else if (showing_.format == Format::Rewarded && shownFor() >= config_.videoLength) {
            ad->state = Ad::State::Spent;
            queue(*ad, Kind::Rewarded, 0);
            queue(*ad, Kind::Closed, 0);
            endShowing();
        }
    }
    // Events queued by the handlers themselves wait for the next frame.
    const double t = now();
    const std::uint64_t last = seq_;
    while (true) {
        auto next = queue_.end();
        // The queue is unsorted, so each pass looks for the earliest due time and then the lowest
        // sequence number: an event due at 1.5 s goes before one due at 2 s that was queued
        // earlier.
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->seq <= last && it->due <= t + 1e-9 &&
                (next == queue_.end() || it->due < next->due ||
                 (it->due == next->due && it->seq < next->seq)))
                next = it;
        if (next == queue_.end())
            break;
        // Taken out before delivery because a handler may load or show an ad, which pushes into
        // queue_ and can invalidate the iterator.
        Pending p = std::move(*next);
        queue_.erase(next);
        deliver(p);
    }
    // Runs after the events, so an ad shown by a handler gets its card in the same frame.
    placeView();
}

void SimulatedAdNetwork::endFrame() {
    placeView(); // a scene load took the card away with the old camera
}

void SimulatedAdNetwork::handleTouches() {
    if (!showing_.active || !view_.root)
        return;
    Input* input = Input::of(engine_);
    Camera* cam = Camera::main(engine_.scene());
    if (!input || !cam)
        return;
    const CameraView v = cam->view();
    for (const Touch& t : input->touches()) {
        if (t.phase != TouchPhase::Began)
            continue;
        const Vec2 p = v.screenToWorld(t.position);
        // Compares in world space with half the object's scaled size, without regard to rotation.
        // A scale of 0.8 reaches 0.4 units each way from the centre. An empty handle, such as
        // visit during a video, is a miss.
        auto inside = [&](const Handle<SceneObject>& o, Vec2 half) {
            if (!o || !o->activeInHierarchy())
                return false;
            const Vec3 c = o->transform().position();
            const Vec3 s = o->transform().lossyScale();
            return std::fabs(p.x - c.x) <= half.x * std::fabs(s.x) &&
                   std::fabs(p.y - c.y) <= half.y * std::fabs(s.y);
        };
        // Returns after one hit because a press may destroy the card. A tap on the close box
        // during the countdown also ends the search, with no effect.
        if (inside(view_.close, {0.5f, 0.5f}))
            return pressClose();
        if (inside(view_.visit, {0.5f, 0.5f}))
            return pressVisit();
    }
}

namespace {

SceneObject& box(Scene& scene, SceneObject& parent, const char* name, Color color, int order) {
    SceneObject& o = scene.createObject(name, &parent);
    auto& s = o.addComponent<SpriteRenderer>();
    s.shape = SpriteShape::Box;
    s.color = color;
    s.sortingOrder = order;
    return o;
}

TextMesh& label(Scene& scene, SceneObject& parent, const char* name, std::string text, float size,
                Color color, int order) {
    SceneObject& o = scene.createObject(name, &parent);
    auto& t = o.addComponent<TextMesh>();
    t.text = std::move(text);
    t.characterSize = size;
    t.color = color;
    t.sortingOrder = order;
    return t;
}

constexpr int kOrder = 900; // over the game and its screen controls

} // namespace

// Call it with no card standing, as placeView does after dropView: resetting view_ here would
// otherwise forget the sticks to switch back on. With no main camera it leaves the root empty.
void SimulatedAdNetwork::buildView() {
    Camera* cam = Camera::main(engine_.scene());
    if (!cam)
        return;
    Scene& scene = engine_.scene();
    SceneObject& root = scene.createObject(kCardName, &cam->object());
    root.transform().setLocalPosition({0, 0, 0.5f});
    view_ = {};
    view_.root = &root;
    const bool video = showing_.format == Format::Rewarded;
    // Layout in units of half the view's height: the root takes that scale every frame.
    box(scene, root, "Backdrop",
        video ? Color{0.04f, 0.05f, 0.08f, 1} : Color{0.1f, 0.12f, 0.2f, 1}, kOrder);
    SceneObject& panel =
        box(scene, root, "Panel",
            video ? Color{0.12f, 0.14f, 0.2f, 1} : Color{0.96f, 0.78f, 0.3f, 1}, kOrder + 1);
    panel.transform().setLocalScale({1.5f, 1.1f, 1});
    panel.transform().setLocalPosition({0, 0.05f, 0});
    const Color ink = video ? Color{1, 1, 1, 1} : Color{0.12f, 0.1f, 0.16f, 1};
    label(scene, root, "Title", video ? "REWARDED VIDEO" : "RAGDOLL BRAWL", 0.16f, ink, kOrder + 3)
        .object()
        .transform()
        .setLocalPosition({0, 0.42f, 0});
    label(scene, root, "Kind", video ? "watch to the end to revive" : "house ad", 0.07f, ink,
          kOrder + 3)
        .object()
        .transform()
        .setLocalPosition({0, 0.3f, 0});
    if (video) {
        SceneObject& track = box(scene, root, "Track", {0.3f, 0.32f, 0.4f, 1}, kOrder + 2);
        track.transform().setLocalPosition({0, 0, 0});
        track.transform().setLocalScale({1.2f, 0.08f, 1});
        // Given its size and place by placeView, which moves it each time it runs.
        SceneObject& bar = box(scene, root, "Progress", {0.35f, 0.85f, 0.45f, 1}, kOrder + 3);
        view_.bar = &bar;
        view_.status = &label(scene, root, "Status", "", 0.08f, ink, kOrder + 3);
        view_.status->object().transform().setLocalPosition({0, -0.2f, 0});
    } else {
        SceneObject& fighter = box(scene, root, "Art", {0.85f, 0.25f, 0.25f, 1}, kOrder + 2);
        fighter.transform().setLocalPosition({0, 0.05f, 0});
        fighter.transform().setLocalScale({1.3f, 0.25f, 1});
        label(scene, fighter, "Line", "30 levels. One stickman. No mercy.", 0.24f, {1, 1, 1, 1},
              kOrder + 3);
        SceneObject& visit = box(scene, root, kVisitName, {0.2f, 0.55f, 0.3f, 1}, kOrder + 2);
        visit.transform().setLocalPosition({0, -0.32f, 0});
        visit.transform().setLocalScale({0.5f, 0.14f, 1});
        label(scene, visit, "Label", "LEARN MORE", 0.5f, {1, 1, 1, 1}, kOrder + 3);
        view_.visit = &visit;
    }
    SceneObject& close = box(scene, root, kCloseName, {0.15f, 0.15f, 0.18f, 0.9f}, kOrder + 4);
    close.transform().setLocalScale({0.16f, 0.16f, 1});
    view_.close = &close;
    view_.closeText = &label(scene, close, "Label", "", 0.6f, {1, 1, 1, 1}, kOrder + 5);
    // The ad takes the whole screen: the on-screen stick neither shows nor steers under it.
    std::vector<Joystick*> sticks;
    scene.findObjectsOfType(sticks);
    // Sticks that were already off are not recorded, so dropView will not switch on one the game
    // had disabled.
    for (Joystick* j : sticks)
        if (j->enabled()) {
            j->setEnabled(false);
            view_.hidden.emplace_back(j);
        }
}

void SimulatedAdNetwork::dropView() {
    // The handles may be empty after a scene change, so the root and each stick are tested before
    // use.
    if (SceneObject* root = view_.root.get())
        root->scene().destroy(*root);
    for (auto& j : view_.hidden)
        if (j)
            j->setEnabled(true);
    view_ = {};
}

void SimulatedAdNetwork::placeView() {
    if (!showing_.active) {
        if (view_.root)
            dropView();
        return;
    }
    Camera* cam = Camera::main(engine_.scene());
    if (!cam)
        return;
    // A card under another camera is dropped as well. Dropping switches the sticks back on and
    // building turns them off again, so the two calls belong together.
    if (!view_.root || view_.root->parent() != &cam->object()) {
        dropView();
        buildView();
    }
    if (!view_.root)
        return;
    const CameraView v = cam->view();
    // The floor of 0.001 avoids dividing by zero when the view has no height.
    const float h = v.halfHeight, aspect = v.halfWidth / std::max(v.halfHeight, 1e-3f);
    view_.root->transform().setLocalScale({h, h, 1});
    if (SceneObject* back = view_.root->child("Backdrop"))
        back->transform().setLocalScale({2.2f * aspect, 2.2f, 1});
    // The box is 0.16 wide, so a centre 0.16 in from the right edge and at 0.84 leaves a gap of
    // 0.08 on both sides of the corner.
    view_.close->transform().setLocalPosition({aspect - 0.16f, 0.84f, 0});

    const double shown = shownFor();
    const bool video = showing_.format == Format::Rewarded;
    const double left = (video ? config_.videoLength : config_.closeAfter) - shown;
    // Rounded up, so 2.8 s left reads 3 and 0 appears when the time is up.
    const int second = static_cast<int>(std::ceil(std::max(left, 0.0)));
    const bool closeOpen = closeAvailable();
    // The strings are rebuilt when the shown second or the close control changes, not on every
    // call.
    if (second != view_.shownSecond || closeOpen != view_.closeOpen) {
        view_.shownSecond = second;
        view_.closeOpen = closeOpen;
        if (view_.closeText)
            view_.closeText->text = closeOpen ? "X" : std::to_string(second);
        if (view_.status)
            view_.status->text = "reward in " + std::to_string(second) + " s - closing forfeits it";
    }
    if (video && view_.bar) {
        const float done = static_cast<float>(std::clamp(shown / config_.videoLength, 0.0, 1.0));
        // Width and centre change together to hold the left end at -0.6: at half way the bar is
        // 0.6 wide and centred on -0.3. The minimum width keeps the scale above zero.
        view_.bar->transform().setLocalScale({std::max(1.2f * done, 0.001f), 0.08f, 1});
        view_.bar->transform().setLocalPosition({-0.6f + 0.6f * done, 0, 0});
    }
}

} // namespace engine::ads
