#include "game/replay/KnockoutReplay.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/GameSettings.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/flow/WorldVar.h"
#include "game/ui/MenuInGame.h"
#include "game/ui/ScreenDraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace game {

void KnockoutReplay::describe(engine::FieldTable<KnockoutReplay>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("seconds", &KnockoutReplay::seconds, R::positive(60), "game time kept and replayed")
        .field("speed", &KnockoutReplay::speed, R::positive(10), "recorded seconds per real second")
        .field("delaySteps", &KnockoutReplay::delaySteps, R::count(L::kSteps),
               "steps from the knock-out to the replay")
        .field("margin", &KnockoutReplay::margin, R::nonNegative(L::kSize),
               "world units around the fighters")
        .field("minSize", &KnockoutReplay::minSize, R::positive(L::kSize), "view size, at least")
        .field("maxSize", &KnockoutReplay::maxSize, R::positive(L::kSize), "view size, at most")
        .field("skipAfter", &KnockoutReplay::skipAfter, R::nonNegative(L::kSeconds),
               "real seconds before input skips")
        .field("linger", &KnockoutReplay::linger, R::nonNegative(L::kSeconds),
               "real seconds on the last pose")
        .field("bodyRoom", &KnockoutReplay::bodyRoom, R::count(100000),
               "bodies recorded before the ring grows")
        .field("sortingOrder", static_cast<int KnockoutReplay::*>(&KnockoutReplay::sortingOrder));
}

bool KnockoutReplay::enabled(engine::Engine& engine) {
    return GameSettings::get(engine, kSetting, 1) != 0;
}

void KnockoutReplay::onStart() {
    // One sample per step, and one more, so that the oldest and the newest lie exactly
    // `seconds` apart.
    const float dt = time().fixedDeltaTime > 0 ? time().fixedDeltaTime : 0.02f;
    recorder_.reset(static_cast<int>(std::lround(seconds / dt)) + 1, bodyRoom);
    lifeScratch_.reserve(64);
    lastEnemies_ = WorldVar::Ennemy;
}

void KnockoutReplay::onDestroyed() {
    if (replaying_)
        engine().setHold(nullptr);
    if (auto* rs = engine().subsystem<engine::RenderSystem>())
        if (rs->drawOverride() == this)
            rs->setDrawOverride(nullptr);
    replaying_ = drawing_ = false;
}

float KnockoutReplay::span() const {
    return static_cast<float>(std::max(ring().size() - 1, 0)) * time().fixedDeltaTime;
}

void KnockoutReplay::onPhysicsStep() {
    const auto* world = engine().subsystem<engine::PhysicsWorld>();
    recorder_.record(scene(), world ? world->bodyCount() : 0);
    watch();
}

void KnockoutReplay::watch() {
    if (countdown_ > 0 && --countdown_ == 0)
        play(downed_.get(), other_.get());

    if (!player_)
        if (engine::SceneObject* perso = scene().find(names::Perso))
            player_ = perso->getComponent<UnitLife>();
    if (UnitLife* player = player_.get()) {
        const bool down = player->MaxHp < 0;
        if (down && !playerDown_)
            arm(player, nearestEnemy(*player));
        playerDown_ = down; // a revive makes the next death a knock-out again
    }

    // The last enemy of the level: none left, and no spawn trigger that will bring more.
    const int enemies = WorldVar::Ennemy;
    if (lastEnemies_ > 0 && enemies == 0 && !scene().findObjectOfType<TriggerAppaMonster>(true))
        arm(lastDownedEnemy(), player_.get());
    lastEnemies_ = enemies;
}

void KnockoutReplay::arm(UnitLife* downed, UnitLife* other) {
    if (countdown_ > 0 || replaying_)
        return; // the first knock-out of a moment is the one shown
    downed_ = downed;
    other_ = other;
    countdown_ = std::max(delaySteps, 1);
}

UnitLife* KnockoutReplay::lastDownedEnemy() {
    lifeScratch_.clear();
    scene().findObjectsOfType(lifeScratch_, true);
    UnitLife* best = nullptr;
    for (UnitLife* l : lifeScratch_)
        if (!l->Joueur && l->MaxHp < 0 && (!best || l->DeathTime < best->DeathTime))
            best = l; // the fewest steps since its death: the one that fell last
    lifeScratch_.clear();
    return best;
}

namespace {
engine::Vec2 centreOf(const UnitLife& l) {
    if (const PlayerDirection* pd = l.playDir.get())
        if (const engine::RigidBody* rb = pd->rb2.get())
            return rb->object().transform().position().xy();
    return l.object().transform().position().xy();
}
} // namespace

UnitLife* KnockoutReplay::nearestEnemy(const UnitLife& to) {
    lifeScratch_.clear();
    scene().findObjectsOfType(lifeScratch_);
    const engine::Vec2 at = centreOf(to);
    UnitLife* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (UnitLife* l : lifeScratch_) {
        if (l == &to || l->Joueur)
            continue;
        // A standing enemy is the one the player faced; a corpse only when none stands.
        const float score = (centreOf(*l) - at).sqrMagnitude() + (l->MaxHp < 0 ? 1e6f : 0.0f);
        if (score < bestScore)
            bestScore = score, best = l;
    }
    lifeScratch_.clear();
    return best;
}

int KnockoutReplay::centreTrack(const UnitLife* fighter) const {
    if (!fighter)
        return -1;
    if (const PlayerDirection* pd = fighter->playDir.get())
        if (const engine::RigidBody* rb = pd->rb2.get())
            return trackOf(*rb);
    if (const auto* rb = fighter->object().getComponentInChildren<engine::RigidBody>(true))
        return trackOf(*rb);
    return -1;
}

bool KnockoutReplay::play(const UnitLife* downed, const UnitLife* other) {
    countdown_ = 0;
    if (replaying_ || !enabled(engine()) || ring().size() < 2)
        return false;
    subjectTrack_ = centreTrack(downed);
    otherTrack_ = centreTrack(other);
    replaying_ = true;
    drawing_ = false;
    realClock_ = playClock_ = lingerClock_ = lastDt_ = 0;
    camFresh_ = true;
    const engine::Input* input = engine::Input::of(engine());
    lastStick_ = input ? input->stick() : engine::Vec2{};
    // From the next frame on: the frame under way, and its steps, end as they would.
    engine().setHold(this);
    return true;
}

void KnockoutReplay::skip() {
    if (!replaying_)
        return;
    replaying_ = drawing_ = false;
    engine().setHold(nullptr);
    if (auto* rs = engine().subsystem<engine::RenderSystem>())
        if (rs->drawOverride() == this)
            rs->setDrawOverride(nullptr);
}

bool KnockoutReplay::skipAsked() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input)
        return false;
    bool asked = false;
    for (const engine::Touch& t : input->touches())
        asked |= t.phase == engine::TouchPhase::Began; // fingers, and keys and buttons pressed
    // The stick pushed anew; one held since before the replay, or let go, is no request.
    const engine::Vec2 stick = input->stick();
    asked |= !(stick == lastStick_) && stick.sqrMagnitude() > 0;
    lastStick_ = stick;
    return asked;
}

void KnockoutReplay::heldFrame(float realDt) {
    if (!replaying_) {
        engine().setHold(nullptr);
        return;
    }
    if (!drawing_) {
        if (auto* rs = engine().subsystem<engine::RenderSystem>())
            rs->setDrawOverride(this);
        drawing_ = true;
    }
    lastDt_ = realDt;
    realClock_ += realDt;
    engine::Input* input = engine::Input::of(engine());
    if (input && !input->focused()) {
        // The window went away: the pause it asks for would be taken for a skip and
        // swallowed, so the replay ends and asks for it again in the game's next frame.
        skip();
        if (time().timeScale > 0 && scene().find(MenuInGame::kPause))
            input->press(MenuInGame::kPause);
        return;
    }
    const bool asked = skipAsked();
    if (asked && realClock_ >= skipAfter) {
        skip();
        return;
    }
    const float end = span();
    playClock_ = std::min(playClock_ + realDt * speed, end);
    if (playClock_ >= end) {
        lingerClock_ += realDt;
        if (lingerClock_ >= linger)
            skip();
    }
}

void KnockoutReplay::frame(engine::Vec2& centre, float& size) const {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (int track : {subjectTrack_, otherTrack_}) {
        const engine::RigidBody* rb = track >= 0 ? recorder_.bodyOf(track) : nullptr;
        if (!rb)
            continue;
        const engine::Vec2 p = rb->object().transform().position().xy();
        if (!any)
            minX = maxX = p.x, minY = maxY = p.y, any = true;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!any)
        return; // neither fighter is recorded: the view stays as it is
    centre = {(minX + maxX) / 2, (minY + maxY) / 2};
    auto* rs = engine().subsystem<engine::RenderSystem>();
    const float aspect = rs ? std::clamp(static_cast<float>(rs->screenWidth()) /
                                             static_cast<float>(std::max(rs->screenHeight(), 1)),
                                         engine::Camera::kMinAspect, engine::Camera::kMaxAspect)
                            : 16.0f / 9.0f;
    const float halfH = (maxY - minY) / 2 + margin, halfW = (maxX - minX) / 2 + margin;
    size = std::clamp(std::max(halfH, halfW / aspect), minSize, std::max(minSize, maxSize));
}

void KnockoutReplay::beforeDraw() {
    if (!drawing_)
        return;
    // Ages count back from the newest sample; the replay runs from the oldest.
    const float dt = time().fixedDeltaTime > 0 ? time().fixedDeltaTime : 0.02f;
    recorder_.show(static_cast<float>(ring().size() - 1) - playClock_ / dt);

    engine::Camera* cam = engine::Camera::main(scene());
    camObject_ = cam ? &cam->object() : nullptr;
    if (!cam)
        return;
    engine::Transform& ct = camObject_->transform();
    savedCam_ = {ct.localPosition(), ct.localRotation()};
    savedCamSize_ = cam->orthographicSize;
    engine::Vec2 centre = camFresh_ ? ct.position().xy() : camCentre_;
    float size = camFresh_ ? cam->orthographicSize : camSize_;
    frame(centre, size);
    if (camFresh_) {
        camCentre_ = centre, camSize_ = size, camFresh_ = false;
    } else {
        // Eased, so the framing follows the fighters without a jolt at each step.
        const float k = 1 - std::exp(-lastDt_ * 4);
        camCentre_ += (centre - camCentre_) * k;
        camSize_ += (size - camSize_) * k;
    }
    engine::Vec3 world{camCentre_.x, camCentre_.y, ct.position().z};
    const engine::SceneObject* parent = camObject_->parent();
    ct.setLocalPoseUnseen(parent ? parent->transform().inverseTransformPoint(world) : world,
                          savedCam_.rotation);
    cam->orthographicSize = camSize_;
}

bool KnockoutReplay::draws(const engine::Renderable& item) const {
    if (&item == this)
        return true;
    // The controls, the bars and the hints would sit wrong in the replay camera's view.
    if (item.screenSpace())
        return false;
    return !(camObject_ && item.object().isDescendantOf(*camObject_));
}

void KnockoutReplay::afterDraw() {
    if (!drawing_)
        return;
    recorder_.restore();
    if (engine::Camera* cam = camObject_ ? camObject_->getComponent<engine::Camera>() : nullptr) {
        camObject_->transform().setLocalPoseUnseen(savedCam_.position, savedCam_.rotation);
        cam->orthographicSize = savedCamSize_;
    }
}

namespace {

// A line of text whose left (align 0) or right (align 1) end sits at x, centred on y.
void screenText(engine::DrawContext& dc, const std::string& text, int px, float x, float y,
                float align, engine::Color c) {
    const engine::TextureInfo t = dc.backend().text(text, px);
    if (!t.id)
        return;
    screenDraw::textAt(dc, t, x - align * static_cast<float>(t.width),
                       y - static_cast<float>(t.height) / 2, c);
}

} // namespace

void KnockoutReplay::render(engine::DrawContext& dc) {
    if (!drawing_)
        return;
    const engine::CameraView& v = dc.view();
    const float w = static_cast<float>(v.pixelWidth), h = static_cast<float>(v.pixelHeight);
    const float bar = std::round(h * 0.08f);
    const engine::Color black{0.02f, 0.02f, 0.03f, 1};
    screenDraw::fillRect(dc, {0, 0}, {w, bar}, black);
    screenDraw::fillRect(dc, {0, h - bar}, {w, h}, black);
    const int px = std::max(static_cast<int>(bar * 0.45f), 8);
    const float dot = bar * 0.16f;
    // A blinking mark, as a camera's recording light.
    if (std::fmod(realClock_, 1.0f) < 0.6f)
        dc.fillCircleScreen({bar * 0.5f, h - bar / 2}, dot, {0.9f, 0.15f, 0.12f, 1});
    // Made once: a frame of the replay allocates nothing.
    static const std::string title = "REPLAY", tap = "TAP TO SKIP", key = "ANY KEY TO SKIP",
                             button = "ANY BUTTON TO SKIP", any = "ANY INPUT TO SKIP";
    screenText(dc, title, px, bar * 0.5f + dot * 2, h - bar / 2, 0, {1, 1, 1, 0.95f});
    const engine::Input* input = engine::Input::of(engine());
    const engine::InputDevice device = input ? input->lastDevice() : engine::InputDevice::None;
    const std::string& hint = device == engine::InputDevice::Touch      ? tap
                              : device == engine::InputDevice::Keyboard ? key
                              : device == engine::InputDevice::None     ? any
                                                                        : button;
    screenText(dc, hint, std::max(px * 3 / 4, 8), w - bar * 0.5f, bar / 2, 1, {1, 1, 1, 0.8f});
    // How far the replay has come, along the lower edge of the top bar.
    const float end = span();
    const float done = end > 0 ? playClock_ / end : 1;
    screenDraw::fillRect(dc, {0, h - bar - 3}, {w * done, h - bar}, {0.9f, 0.15f, 0.12f, 0.9f});
}

} // namespace game
