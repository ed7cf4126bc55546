// The input of each frame: the touches (from fingers, the mouse, and the screen-button
// presses that keyboard and gamepad send), and the stick vector that keyboard and gamepad
// feed to the on-screen joystick. Sources (SDL events, an input script) fill it at the
// start of every frame; a recorder sees exactly what each frame received.
#pragma once

#include "engine/core/Engine.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/Touch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input;
class Joystick;
class KeyBindings;

// The kind of device the player used last, so the screen can teach its keys: touch (a
// finger or the mouse), the keyboard, or a gamepad whose face buttons carry letters
// (A, B, X, Y) or shapes (cross, circle, square, triangle).
enum class InputDevice : std::uint8_t { None, Touch, Keyboard, Gamepad, ShapeGamepad };

// "none", "touch", "keyboard", "gamepad", "shape-gamepad": the names scripts use.
const char* inputDeviceName(InputDevice d);
bool inputDeviceFromName(std::string_view name, InputDevice& out);

// Everything one frame received, in the order it arrived: what a recording stores.
struct FrameInput {
    std::int64_t frame = 0;
    float dt = 0; // the frame's real time step
    std::vector<FingerEvent> fingers;
    bool stickChanged = false;
    Vec2 stick;
    std::vector<std::string> presses;
    std::vector<NavAction> nav;        // keyboard and gamepad moves among the buttons of a page
    std::optional<InputDevice> device; // the player took up another kind of device

    bool empty() const {
        return fingers.empty() && !stickChanged && presses.empty() && nav.empty() && !device;
    }
};

// Something that feeds input at the start of a frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void pump(Input& input) = 0;
};

class Input : public Subsystem {
public:
    // Screen-button presses become touches with ids from here up, clear of real fingers.
    static constexpr int kPressFingerBase = 1000;

    // Joins the engine's frame loop until destroyed (the engine must outlive it).
    explicit Input(Engine& engine);
    ~Input() override;

    // Feeding; everything is applied at the start of the next frame, in this order.
    void fingerDown(int id, Vec2 position);
    void fingerMove(int id, Vec2 position);
    void fingerUp(int id, Vec2 position);
    void fingerCancel(int id);
    // Ends every finger (the window lost focus, the app went to the background).
    void cancelAllFingers();
    // Keyboard and gamepad stick, x and y in -1..1 (longer vectors are shortened to 1).
    void setStick(Vec2 v);
    // Presses a screen button: a touch begins this frame at the screen position of the
    // active scene object with that name, and ends the next frame. Nothing when there is
    // no such object.
    void press(std::string buttonName);
    // Keyboard and gamepad among the buttons of the active focus group (FocusGroup.h):
    // a move, "submit" (a touch on the focused button) or "back" (on the group's back
    // button). The stick moves the focus too, without these.
    void navigate(NavAction action);
    // The player used this kind of device (the sources say so; a finger that goes down says
    // touch). Applied, and recorded when it changes, at the start of the next frame.
    void useDevice(InputDevice device);
    InputDevice lastDevice() const { return device_; }
    // A focus group is active: Enter, Escape, A and B go to it rather than to the game.
    bool navigating() const;
    // The button the focus is on, or null while no group is active.
    SceneObject* focusedButton() const { return navigator_.focused(); }
    const FocusNavigator& navigator() const { return navigator_; }

    // Focus lost or gained. Losing it ends the fingers and presses "Pause" when the scene
    // has a "Pause" object and the game is running (so it does not unpause a paused game).
    void setFocused(bool focused);
    bool focused() const { return focused_; }

    // The player's keyboard and gamepad bindings, owned by whoever stores them; null for
    // the default keys.
    void setBindings(KeyBindings* bindings) { bindings_ = bindings; }
    KeyBindings* bindings() const { return bindings_; }

    void addSource(InputSource& s);
    void removeSource(InputSource& s);
    // Called at the start of each frame with what it received (after the sources pumped).
    void setRecorder(std::function<void(const FrameInput&)> recorder) {
        recorder_ = std::move(recorder);
    }

    // The frame's touches, in the order the fingers went down.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
    Vec2 stick() const { return stick_; }

    // Screen size in pixels (the render system's, 1280 x 720 without one).
    int screenWidth() const;
    int screenHeight() const;

    void beginFrame() override;
    void draw() override; // before the render system draws: the focus cursor

    Engine& engine() const { return engine_; }
    static Input* of(Engine& engine) { return engine.subsystem<Input>(); }
    // Running sticks of the scene, which the frame's input reaches.
    std::size_t stickCount() const { return sticks_.size(); }
    // Running focus groups of the scene, in the order they started running.
    const std::vector<FocusGroup*>& focusGroups() const { return groups_; }

private:
    friend class Joystick;
    friend class FocusGroup;
    // Sticks and focus groups join the input's lists while they run in the active scene.
    template <class T> static void followRunning(T& member, bool running);
    template <class T> void track(T& member);
    template <class T> void untrack(T& member);
    std::vector<Joystick*>& listOf(const Joystick&) { return sticks_; }
    std::vector<FocusGroup*>& listOf(const FocusGroup&) { return groups_; }

    struct Finger {
        int id;
        Vec2 position, previous;
        TouchPhase phase;
        bool fresh = true;      // went down this frame
        bool pendingUp = false; // lifted in the frame it went down: ends next frame
        bool pendingCancel = false;
    };
    Finger* finger(int id);
    void apply(const FingerEvent& e);
    void resolvePresses();
    void pressObject(SceneObject& o);

    Engine& engine_;
    std::vector<InputSource*> sources_;
    std::function<void(const FrameInput&)> recorder_;
    FrameInput pending_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::vector<FingerEvent> pressFingers_; // releases of last frame's presses
    std::vector<Joystick*> sticks_;         // they join and leave as they run and stop
    std::vector<FocusGroup*> groups_;       // the same for the focus groups
    Vec2 stick_;
    InputDevice device_ = InputDevice::None;
    int nextPressId_ = 0;
    bool focused_ = true;
    FocusNavigator navigator_;
    KeyBindings* bindings_ = nullptr;
};

} // namespace engine
