/*
 * Turns seeded random draws into SDL events and hands them to an SDL reader of its own, which
 * takes them together with the engine's Input. Each pump first ages what is held and sends the
 * releases and finger drags that fall due, stops there if the window is unfocused or the player
 * rests, and otherwise draws for each kind of new event on its own. Fingers, keys, pad buttons and
 * the stick carry countdowns in pumps, so pump has to run once per 60 Hz frame for the rates and
 * lengths to hold.
 */
#include "tools/soak/RandomInput.h"

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/FocusGroup.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

#include <SDL.h>

#include <algorithm>

namespace soak {

namespace {

constexpr float kFramesPerSecond = 60;

// Keys a player of the desktop game presses: the stick's arrows and WASD (held), the three
// buttons, Pause or back, and Enter on a page.
const SDL_Scancode kHeldKeys[] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,
                                  SDL_SCANCODE_DOWN, SDL_SCANCODE_A,     SDL_SCANCODE_D,
                                  SDL_SCANCODE_W,    SDL_SCANCODE_S};
const SDL_Scancode kTappedKeys[] = {SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L,
                                    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN};
const SDL_GameControllerButton kPadButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                SDL_CONTROLLER_BUTTON_B,
                                                SDL_CONTROLLER_BUTTON_X,
                                                SDL_CONTROLLER_BUTTON_START,
                                                SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};

// N comes from the array itself, so an entry added to a list is drawn without further change. An
// integer range leaves out its upper end, which keeps the index below N.
template <class T, std::size_t N> T pick(engine::Random& r, const T (&list)[N]) {
    return list[r.range(0, static_cast<int>(N))];
}

bool reachable(engine::PhysicsWorld& world, engine::SceneObject& o) {
    auto* c = o.getComponent<engine::Collider>();
    // A body moved by physics (the menu's preview fighter) can be touched, but is no button.
    if (!c || !c->enabled() || !o.activeInHierarchy() || o.getComponent<engine::RigidBody>())
        return false;
    // A page's own collider stops touches from reaching what lies behind it; it is no button.
    if (o.getComponent<engine::FocusGroup>())
        return false;
    const engine::Vec3 p = o.transform().position();
    // The query is made at the object's centre only: a button whose middle lies under another
    // object's collider counts as out of reach even if its edge shows. Objects are compared, not
    // colliders, so a second collider on the same object still counts.
    engine::Collider* hit = world.pointQuery({p.x, p.y});
    return hit && &hit->object() == &o && !hit->isTrigger();
}

} // namespace

RandomInput::RandomInput(engine::Engine& engine, std::uint64_t seed, Mix mix)
    : engine_(engine), random_(seed), mix_(mix), sdl_(nullptr, engine::WindowHooks{}) {}

void RandomInput::buttonsInReach(engine::Engine& engine, std::vector<engine::SceneObject*>& out) {
    out.clear();
    auto* world = engine.subsystem<engine::PhysicsWorld>();
    if (!world)
        return;
    auto add = [&](engine::SceneObject& o) {
        // The list is searched first, since an object may hang under the camera and in a focus
        // group too; listed twice, it would be drawn twice as often by tapButton().
        if (std::find(out.begin(), out.end(), &o) == out.end() && reachable(*world, o))
            out.push_back(&o);
    };
    if (engine::Camera* cam = engine::Camera::main(engine.scene()))
        cam->object().forEachInHierarchy([&](engine::SceneObject& o) {
            if (&o != &cam->object())
                add(o);
        });
    // The shown ad's controls take touches by their place, without colliders.
    for (const char* name :
         {engine::ads::SimulatedAdNetwork::kCloseName, engine::ads::SimulatedAdNetwork::kVisitName})
        if (engine::SceneObject* o = engine.scene().find(name); o && o->activeInHierarchy())
            if (std::find(out.begin(), out.end(), o) == out.end())
                out.push_back(o);
    std::vector<engine::FocusGroup*> groups;
    engine.scene().findObjectsOfType(groups);
    for (engine::FocusGroup* g : groups) {
        g->object().forEachInHierarchy([&](engine::SceneObject& o) {
            if (&o != &g->object())
                add(o);
        });
        for (auto& e : g->extra)
            if (e)
                add(*e);
    }
}

bool RandomInput::chance(float perSecond) {
    const float rate = calm_ ? perSecond / 6 : perSecond;
    // Events per second become a chance per frame: 0.6 touches a second is 0.6 / 60 = 0.01, or 0.1
    // / 60 when calm. A rate of 0 returns before the draw, so a kind that is switched off takes no
    // number from the sequence.
    return rate > 0 && random_.value() < rate / kFramesPerSecond;
}

void RandomInput::send(engine::Input& input, const SDL_Event& e) {
    sdl_.handle(input, e);
}

void RandomInput::fingerEvent(engine::Input& input, std::uint32_t type, const Finger& f) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = f.key;
    e.tfinger.x = f.x;
    e.tfinger.y = f.y;
    send(input, e);
}

void RandomInput::keyEvent(engine::Input& input, int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    send(input, e);
}

void RandomInput::padButtonEvent(engine::Input& input, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    send(input, e);
}

void RandomInput::padAxisEvent(engine::Input& input, int axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    // 1 gives 32767, -1 gives -32767 and 0.5 gives 16383, the fraction being cut. Without the
    // clamp a larger value would not fit the 16-bit field.
    e.caxis.value = static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767);
    send(input, e);
}

void RandomInput::touchAnywhere(engine::Input& input) {
    Finger f{};
    f.key = nextFinger_++;
    // One touch in three starts where the on-screen joystick sits and drags it.
    const bool stick = random_.range(0, 3) == 0;
    f.x = stick ? random_.range(0.02f, 0.3f) : random_.value();
    f.y = stick ? random_.range(0.55f, 0.98f) : random_.value();
    f.dx = random_.range(-0.01f, 0.01f);
    f.dy = random_.range(-0.01f, 0.01f);
    // 1 to 89 frames. At a drift of 0.01 a frame a long touch can cross most of the screen before
    // pump() holds it at the edge.
    f.left = random_.range(1, 90);
    fingerEvent(input, SDL_FINGERDOWN, f);
    fingers_.push_back(f);
    ++counts_.touches;
}

void RandomInput::tapButton(engine::Input& input) {
    buttonsInReach(engine_, buttons_);
    engine::Camera* cam = engine::Camera::main(engine_.scene());
    // The camera may be missing although focus groups or an ad gave buttons, and without it no
    // place on the screen can be worked out.
    if (buttons_.empty() || !cam)
        return;
    engine::SceneObject* b =
        buttons_[static_cast<std::size_t>(random_.range(0, static_cast<int>(buttons_.size())))];
    const engine::Vec3 p = cam->worldToScreenPoint(b->transform().position());
    const float w = static_cast<float>(input.screenWidth()),
                h = static_cast<float>(input.screenHeight());
    Finger f{};
    f.key = nextFinger_++;
    f.x = p.x / w;
    // The camera gives pixels with y up, SDL takes fractions with y down: at a height of 720, p.y
    // = 180 becomes 0.75.
    f.y = 1 - p.y / h;
    f.left = 1; // down this frame, up the next: a tap
    fingerEvent(input, SDL_FINGERDOWN, f);
    fingers_.push_back(f);
    tapped_.insert(b->name());
    ++counts_.buttons;
}

void RandomInput::key(engine::Input& input) {
    if (random_.range(0, 2) == 0) {
        const int sc = pick(random_, kHeldKeys);
        // A key already down is left alone and not counted. A second entry for it would send two
        // releases, the first while the other entry still ran.
        for (const Held& k : keysHeld_)
            if (k.code == sc)
                return;
        keyEvent(input, sc, true);
        keysHeld_.push_back({sc, random_.range(5, 90)});
    } else {
        const int sc = pick(random_, kTappedKeys);
        keyEvent(input, sc, true);
        keyEvent(input, sc, false);
    }
    ++counts_.keys;
}

void RandomInput::pad(engine::Input& input) {
    if (random_.range(0, 3) == 0) {
        padAxisEvent(input, SDL_CONTROLLER_AXIS_LEFTX, random_.range(-1.0f, 1.0f));
        padAxisEvent(input, SDL_CONTROLLER_AXIS_LEFTY, random_.range(-1.0f, 1.0f));
        stickLeft_ = random_.range(10, 120);
    } else {
        const int b = pick(random_, kPadButtons);
        for (const Held& h : padHeld_)
            if (h.code == b)
                return;
        padButtonEvent(input, b, true);
        padHeld_.push_back({b, random_.range(1, 30)});
    }
    ++counts_.pad;
}

void RandomInput::pump(engine::Input& input) {
    // What is held goes on, or ends.
    for (std::size_t i = 0; i < fingers_.size();) {
        Finger& f = fingers_[i];
        // New fingers are added further down, after this loop, so one with left = 1 outlives the
        // pump that made it and lifts in the next.
        if (--f.left <= 0) {
            fingerEvent(input, SDL_FINGERUP, f);
            fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (f.dx != 0 || f.dy != 0) {
            f.x = std::clamp(f.x + f.dx, 0.0f, 1.0f);
            f.y = std::clamp(f.y + f.dy, 0.0f, 1.0f);
            fingerEvent(input, SDL_FINGERMOTION, f);
        }
        ++i;
    }
    // The predicate counts down and sends the release itself; erase_if applies it once to each
    // element, so no key is aged twice in a frame.
    std::erase_if(keysHeld_, [&](Held& k) {
        if (--k.left > 0)
            return false;
        keyEvent(input, k.code, false);
        return true;
    });
    std::erase_if(padHeld_, [&](Held& b) {
        if (--b.left > 0)
            return false;
        padButtonEvent(input, b.code, false);
        return true;
    });
    if (stickLeft_ > 0 && --stickLeft_ == 0) {
        padAxisEvent(input, SDL_CONTROLLER_AXIS_LEFTX, 0);
        padAxisEvent(input, SDL_CONTROLLER_AXIS_LEFTY, 0);
    }
    // Releases above still go out while unfocused. The frame in which the focus returns also ends
    // here, so new input starts a frame later, and a rest does not run down meanwhile.
    if (unfocused_ > 0) {
        if (--unfocused_ == 0) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            send(input, e);
        }
        return; // an unfocused window gets no input
    }

    if (resting_ > 0) {
        --resting_;
        return;
    }
    if (chance(mix_.rests)) {
        resting_ = random_.range(5 * 60, 30 * 60);
        ++counts_.rests;
        return;
    }
    if (chance(mix_.focus)) {
        // The reader lets go of its keys and fingers itself; ours are forgotten with them.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        send(input, e);
        fingers_.clear();
        keysHeld_.clear();
        // padHeld_ and stickLeft_ are kept, so the pad's releases still come from their countdowns
        // during the 2 to 119 frames without focus.
        unfocused_ = random_.range(2, 120);
        ++counts_.focus;
        return;
    }
    // The draw comes before the finger limit, so it uses up a number even when four fingers are
    // down. tapButton() has no such limit, and several kinds can start in one frame.
    if (chance(mix_.touches) && fingers_.size() < 4)
        touchAnywhere(input);
    if (chance(mix_.buttons))
        tapButton(input);
    if (chance(mix_.keys))
        key(input);
    if (chance(mix_.pad))
        pad(input);
}

} // namespace soak
