/*
 * Collects raw input between frames and turns it into one steady set of touches per frame. Finger
 * calls, stick values, named presses and navigation only queue in pending_; beginFrame applies
 * them, lets the navigator choose buttons, and plays those and the named presses as made-up
 * fingers through the same apply as real ones. It then builds touches_, hands the queue to the
 * recorder, clears it and updates the sticks last. Running sticks and focus groups sit in lists
 * here, each with a pointer back, and both ends must change together.
 */
#include "engine/input/Input.h"

#include "engine/input/FocusGroup.h"
#include "engine/input/Joystick.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace engine {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    return "?";
}

const char* fingerActionName(FingerAction a) {
    switch (a) {
    case FingerAction::Down:
        return "down";
    case FingerAction::Move:
        return "move";
    case FingerAction::Up:
        return "up";
    case FingerAction::Cancel:
        return "cancel";
    }
    return "?";
}

namespace {
// One table serves both directions, so a name written by inputDeviceName reads back as the same
// device.
constexpr std::pair<InputDevice, const char*> kDeviceNames[] = {
    {InputDevice::None, "none"},
    {InputDevice::Touch, "touch"},
    {InputDevice::Keyboard, "keyboard"},
    {InputDevice::Gamepad, "gamepad"},
    {InputDevice::ShapeGamepad, "shape-gamepad"},
};
} // namespace

const char* inputDeviceName(InputDevice d) {
    for (const auto& [device, name] : kDeviceNames)
        if (device == d)
            return name;
    return "?";
}

bool inputDeviceFromName(std::string_view name, InputDevice& out) {
    for (const auto& [device, n] : kDeviceNames)
        if (name == n) {
            out = device;
            return true;
        }
    return false;
}

Input::Input(Engine& engine) : engine_(engine) {
    fingers_.reserve(16);
    touches_.reserve(16);
    pending_.fingers.reserve(64);
    // Room for several button presses in one frame (a take and a kick, say), so that a
    // busy frame of play allocates nothing.
    pending_.presses.reserve(8);
    pressFingers_.reserve(8);
    sticks_.reserve(4);
    // Registered so that followRunning can find this input; members that start running from now on
    // join that way.
    engine_.addSubsystem(*this);
    // Sticks that already run (a scene loaded before input was set up) join now.
    std::vector<Joystick*> running;
    engine_.scene().findObjectsOfType(running);
    for (Joystick* j : running)
        if (j->running())
            track(*j);
    std::vector<FocusGroup*> groups;
    engine_.scene().findObjectsOfType(groups);
    for (FocusGroup* g : groups)
        if (g->running())
            track(*g);
}

// Clears the back pointers so that a stick or group stopping later does not call into a destroyed
// input.
Input::~Input() {
    for (Joystick* j : sticks_)
        j->input_ = nullptr;
    for (FocusGroup* g : groups_)
        g->input_ = nullptr;
    engine_.removeSubsystem(*this);
}

// A member belongs to one input at a time: it leaves its old list first, and tracking it again
// here adds no second entry.
template <class T> void Input::track(T& member) {
    if (member.input_ == this)
        return;
    if (member.input_)
        member.input_->untrack(member);
    member.input_ = this;
    listOf(member).push_back(&member);
}

template <class T> void Input::untrack(T& member) {
    if (member.input_ != this)
        return;
    std::erase(listOf(member), &member);
    member.input_ = nullptr;
}

// Leaving goes through the member's own input_, so it works whatever scene the engine now holds.
// Joining is only for members of the engine's current scene; others are ignored.
template <class T> void Input::followRunning(T& member, bool running) {
    if (!running) {
        if (member.input_)
            member.input_->untrack(member);
    } else if (&member.scene() == &member.engine().scene()) {
        if (Input* in = Input::of(member.engine()))
            in->track(member);
    }
}

// The template's body is in this file, so each member type called from elsewhere needs its own
// line here.
template void Input::followRunning(Joystick&, bool);
template void Input::followRunning(FocusGroup&, bool);

// Keeps the address only, and adding a source twice is harmless. A source must be removed before
// it is destroyed, as beginFrame calls each one.
void Input::addSource(InputSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end())
        sources_.push_back(&s);
}

void Input::removeSource(InputSource& s) {
    std::erase(sources_, &s);
}

void Input::fingerDown(int id, Vec2 p) {
    pending_.fingers.push_back({FingerAction::Down, id, p});
    useDevice(InputDevice::Touch);
}
void Input::fingerMove(int id, Vec2 p) {
    pending_.fingers.push_back({FingerAction::Move, id, p});
}
void Input::fingerUp(int id, Vec2 p) {
    pending_.fingers.push_back({FingerAction::Up, id, p});
}
void Input::fingerCancel(int id) {
    pending_.fingers.push_back({FingerAction::Cancel, id, {}});
}

// Queues a cancel for each real finger still down. Press fingers are left out because their
// release is already waiting in pressFingers_.
void Input::cancelAllFingers() {
    for (const Finger& f : fingers_)
        if (f.id < kPressFingerBase && f.phase != TouchPhase::Ended &&
            f.phase != TouchPhase::Canceled)
            fingerCancel(f.id);
}

void Input::setStick(Vec2 v) {
    v.x = std::clamp(v.x, -1.0f, 1.0f);
    v.y = std::clamp(v.y, -1.0f, 1.0f);
    // (1, 1) is cut to about (0.71, 0.71), so diagonals are no stronger than straight pushes,
    // while (0.5, 0.5) passes unchanged. The last call before the frame wins.
    if (v.sqrMagnitude() > 1)
        v = v.normalized();
    pending_.stickChanged = true;
    pending_.stick = v;
}

void Input::press(std::string buttonName) {
    pending_.presses.push_back(std::move(buttonName));
}

void Input::useDevice(InputDevice device) {
    // Compared with the queued device if there is one: with touch current and keyboard queued, a
    // new touch must still replace the keyboard.
    if (device != pending_.device.value_or(device_))
        pending_.device = device;
}

void Input::navigate(NavAction action) {
    pending_.nav.push_back(action);
}

// Asks the group list directly rather than the navigator, so a page opened since the last frame
// already counts.
bool Input::navigating() const {
    for (const FocusGroup* g : groups_)
        if (g->enabled())
            return true;
    return false;
}

void Input::setFocused(bool focused) {
    if (focused == focused_)
        return;
    focused_ = focused;
    if (focused)
        return;
    cancelAllFingers();
    setStick({0, 0}); // keys held while the window goes away would never be released
    // Skipped when time is already stopped, so losing the window does not press Pause again on a
    // paused game.
    if (engine_.time().timeScale > 0 && engine_.scene().find("Pause"))
        press("Pause");
}

int Input::screenWidth() const {
    auto* rs = engine_.subsystem<RenderSystem>();
    return rs ? rs->screenWidth() : RenderSystem::kDefaultWidth;
}

int Input::screenHeight() const {
    auto* rs = engine_.subsystem<RenderSystem>();
    return rs ? rs->screenHeight() : RenderSystem::kDefaultHeight;
}

Input::Finger* Input::finger(int id) {
    for (Finger& f : fingers_)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Moves one finger through its phases. A finger that went down this frame is `fresh` and stays
// Began whatever follows in the same frame. Moves and lifts for unknown or finished fingers are
// dropped.
void Input::apply(const FingerEvent& e) {
    Finger* f = finger(e.fingerId);
    switch (e.action) {
    case FingerAction::Down:
        if (f && f->phase != TouchPhase::Ended && f->phase != TouchPhase::Canceled) {
            // A second down without an up: the platform lost the up; treat it as a move.
            f->position = e.position;
            if (!f->fresh)
                f->phase = TouchPhase::Moved;
        } else {
            if (f) // the id is reused in the frame its old finger ends: the old one goes now
                std::erase_if(fingers_, [&](const Finger& o) { return o.id == e.fingerId; });
            fingers_.push_back({e.fingerId, e.position, e.position, TouchPhase::Began});
        }
        break;
    case FingerAction::Move:
        if (!f || f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled)
            break;
        f->position = e.position;
        if (!f->fresh)
            f->phase = TouchPhase::Moved;
        break;
    case FingerAction::Up:
    case FingerAction::Cancel:
        if (!f || f->phase == TouchPhase::Ended || f->phase == TouchPhase::Canceled)
            break;
        // A cancel carries no position of its own, so the finger keeps its last one.
        if (e.action == FingerAction::Up)
            f->position = e.position;
        if (f->fresh) {
            // Down and up in one frame: the game must still see the touch begin.
            (e.action == FingerAction::Up ? f->pendingUp : f->pendingCancel) = true;
        } else {
            f->phase = e.action == FingerAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
    }
}

void Input::resolvePresses() {
    if (pending_.presses.empty())
        return; // spares the camera lookup, which can scan a scene without a main camera
    // Names are looked up only now, so an object created after press was called is still found; a
    // name that matches nothing is dropped.
    for (const std::string& name : pending_.presses)
        if (SceneObject* o = engine_.scene().find(name))
            pressObject(*o);
}

// Plays a touch at the object's place on screen: Began this frame, and Ended in the next, when
// beginFrame applies the stored Up. Without a main camera the press is lost.
void Input::pressObject(SceneObject& o) {
    Camera* cam = Camera::main(engine_.scene());
    if (!cam)
        return;
    Vec2 p = cam->worldToScreenPoint(o.transform().position()).xy();
    int id = kPressFingerBase + nextPressId_;
    // Ids run through 1000 values from kPressFingerBase before repeating, so presses in the same
    // or neighbouring frames do not share a finger.
    nextPressId_ = (nextPressId_ + 1) % 1000;
    apply({FingerAction::Down, id, p});
    pressFingers_.push_back({FingerAction::Up, id, p});
}

void Input::draw() {
    navigator_.placeCursor();
}

// The order matters: sources queue first so their input counts this frame, old fingers are settled
// before new events arrive, and sticks run once touches_ is complete.
void Input::beginFrame() {
    for (InputSource* s : sources_)
        s->pump(*this);

    // Last frame's lifted fingers are gone; the others start the frame at rest.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
    });
    for (Finger& f : fingers_) {
        f.previous = f.position;
        f.fresh = false;
        // Delivers a lift held back last frame: a tap that went down and up within frame 1 is
        // Began in frame 1, Ended in frame 2 and gone in frame 3.
        f.phase = f.pendingUp       ? TouchPhase::Ended
                  : f.pendingCancel ? TouchPhase::Canceled
                                    : TouchPhase::Stationary;
        f.pendingUp = f.pendingCancel = false;
    }
    // Buttons pressed last frame are released first, so a held key never piles up touches.
    thread_local std::vector<FingerEvent> releases;
    // Swapping empties pressFingers_ for this frame's presses while both vectors keep their
    // memory.
    releases.swap(pressFingers_);
    pressFingers_.clear();
    for (const FingerEvent& e : releases)
        apply(e);
    releases.clear();

    bool fingerBegan = false;
    for (const FingerEvent& e : pending_.fingers) {
        // Only real fingers hide the focus; press fingers have ids from kPressFingerBase up.
        fingerBegan |= e.action == FingerAction::Down && e.fingerId < kPressFingerBase;
        apply(e);
    }
    // Without a new value the stick keeps its last one, so a source need only report changes.
    if (pending_.stickChanged)
        stick_ = pending_.stick;
    if (pending_.device)
        device_ = *pending_.device;
    // Runs after the stick is updated so navigation sees this frame's value, and on unscaled time
    // so a held stick still repeats in a paused game.
    for (SceneObject* o : navigator_.update(engine_, pending_.nav, stick_,
                                            engine_.time().unscaledDeltaTime, fingerBegan))
        pressObject(*o);
    resolvePresses();

    touches_.clear();
    // A finger that goes down at (10, 10) and moves to (14, 10) in one frame is reported as Began
    // at (14, 10) with a delta of (4, 0).
    for (const Finger& f : fingers_)
        touches_.push_back({f.id, f.phase, f.position, f.position - f.previous});

    pending_.frame = engine_.time().frameCount;
    pending_.dt = engine_.time().unscaledDeltaTime;
    // Must come before the clearing below. The recorder gets the queued input itself, with presses
    // as names, not the touches made from it.
    if (recorder_)
        recorder_(pending_);
    pending_.fingers.clear();
    pending_.presses.clear();
    pending_.nav.clear();
    pending_.stickChanged = false;
    pending_.device.reset();

    // By index: a stick's update never changes the list, but stays safe if it did.
    for (std::size_t i = 0; i < sticks_.size(); ++i)
        sticks_[i]->update(*this);
}

} // namespace engine
