// Which keyboard key and which gamepad button press each of the game's screen buttons
// ("Hit", "Kick", "Shoot", "Pause"), changeable by the player. A rebind waits for the next
// key or button the player presses; a key already bound to another action swaps with it,
// so no action is ever left without a key and no key does two things. The keys the menus
// and the window keep for themselves (arrows and WASD walk, Enter chooses, F1, F11) are
// never taken.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class KeyBindings {
public:
    enum Action { Hit, Kick, Shoot, Pause, kActionCount };
    enum class Device { Keyboard, Gamepad };

    KeyBindings() { reset(); }

    // The screen button an action presses, and the action of a button name.
    static const char* actionName(int action);
    static std::optional<Action> actionNamed(const std::string& name);

    // SDL scancode and game-controller button of an action.
    int key(Action a) const { return keys_[a]; }
    int pad(Action a) const { return pads_[a]; }
    // Binds, swapping with the action that had it. False (nothing changes) for a key or
    // button that cannot be bound.
    bool setKey(Action a, int scancode);
    bool setPad(Action a, int button);
    void reset();
    bool isDefault() const;
    // All at once, as read back from storage: false (nothing changes) when one cannot be
    // bound or two actions share a key or a button.
    using Slots = std::array<int, kActionCount>;
    bool setAll(const Slots& keys, const Slots& pads);

    static bool bindableKey(int scancode);
    static bool bindablePad(int button);
    static int defaultKey(Action a);
    static int defaultPad(Action a);

    // The action a key or button presses, if any.
    std::optional<Action> actionForKey(int scancode) const;
    std::optional<Action> actionForPad(int button) const;

    // Waits for the next key (or button) to bind to `a`. Only one wait at a time.
    void beginRebind(Action a, Device d);
    void cancelRebind() { waiting_.reset(); }
    bool rebinding() const { return waiting_.has_value(); }
    bool rebinding(Action a, Device d) const {
        return waiting_ && waiting_->action == a && waiting_->device == d;
    }
    // A key or button pressed while waiting: true when it was taken (bound, or refused as
    // unbindable while waiting on that device), so the press goes nowhere else.
    bool offerKey(int scancode);
    bool offerPad(int button);

    // Called after every change (a bind, a rebind, a reset), to store them.
    std::function<void()> onChanged;

    // What the player reads: "J", "Escape", "A", "Start".
    static std::string keyName(int scancode);
    static std::string padName(int button);

private:
    void changed() {
        if (onChanged)
            onChanged();
    }
    struct Wait {
        Action action;
        Device device;
    };
    Slots keys_{}, pads_{};
    std::optional<Wait> waiting_;
};

} // namespace engine
