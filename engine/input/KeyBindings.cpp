/*
 * Holds one keyboard scancode and one controller button per action, with no code shared by two
 * actions. The setters check the action and the code, let bindSlot() swap, then call changed(),
 * which runs onChanged if it is set. A rebind takes two steps: beginRebind() stores a wait, and
 * offerKey() or offerPad() ends it with the first bindable press from the device it waits on.
 */
#include "engine/input/KeyBindings.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

namespace {
// The three tables are indexed by Action, so their order must follow the enum. A new action needs
// an entry in each: a missing one still compiles, as a null name or a 0 code.
constexpr const char* kNames[KeyBindings::kActionCount] = {"Hit", "Kick", "Shoot", "Pause"};
constexpr int kKeys[KeyBindings::kActionCount] = {SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L,
                                                  SDL_SCANCODE_ESCAPE};
constexpr int kPads[KeyBindings::kActionCount] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                  SDL_CONTROLLER_BUTTON_X,
                                                  SDL_CONTROLLER_BUTTON_START};

// Swaps `value` into slot `a`; whichever slot held it gets what `a` had.
template <class Slots> void bindSlot(Slots& slots, int a, int value) {
    // From J, K, L, Escape, giving K to slot 0 finds slot 1, writes J there and then K into slot
    // 0: K, J, L, Escape. The old value must be copied out before slot `a` is overwritten. A value
    // no slot holds just replaces the old one.
    auto other = std::find(slots.begin(), slots.end(), value);
    if (other != slots.end())
        *other = slots[static_cast<std::size_t>(a)];
    slots[static_cast<std::size_t>(a)] = value;
}
} // namespace

const char* KeyBindings::actionName(int action) {
    return action >= 0 && action < kActionCount ? kNames[action] : "?";
}

std::optional<KeyBindings::Action> KeyBindings::actionNamed(const std::string& name) {
    for (int a = 0; a < kActionCount; ++a)
        if (name == kNames[a])
            return static_cast<Action>(a);
    return std::nullopt;
}

int KeyBindings::defaultKey(Action a) {
    return kKeys[a];
}

int KeyBindings::defaultPad(Action a) {
    return kPads[a];
}

bool KeyBindings::bindableKey(int sc) {
    if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES)
        return false;
    // Escape is not listed: it is the default Pause key, and setAll() must accept it when the
    // defaults are read back.
    switch (sc) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_F1:
    case SDL_SCANCODE_F11:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return false;
    default:
        return true;
    }
}

bool KeyBindings::bindablePad(int button) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX)
        return false;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return false;
    default:
        return true;
    }
}

bool KeyBindings::setKey(Action a, int scancode) {
    // The range check protects bindSlot(), which casts the action to an unsigned index without
    // checking it.
    if (a < 0 || a >= kActionCount || !bindableKey(scancode))
        return false;
    bindSlot(keys_, a, scancode);
    changed();
    return true;
}

bool KeyBindings::setPad(Action a, int button) {
    if (a < 0 || a >= kActionCount || !bindablePad(button))
        return false;
    bindSlot(pads_, a, button);
    changed();
    return true;
}

// The constructor runs this too; onChanged is still empty then, so changed() does nothing. A
// pending rebind is dropped.
void KeyBindings::reset() {
    for (int a = 0; a < kActionCount; ++a) {
        keys_[static_cast<std::size_t>(a)] = kKeys[a];
        pads_[static_cast<std::size_t>(a)] = kPads[a];
    }
    waiting_.reset();
    changed();
}

// Everything is checked before either array is written, so a refusal leaves the old bindings
// whole. Comparing each slot with the ones before it covers each pair once. Unlike the setters,
// this does not call changed().
bool KeyBindings::setAll(const Slots& keys, const Slots& pads) {
    for (std::size_t a = 0; a < keys.size(); ++a) {
        if (!bindableKey(keys[a]) || !bindablePad(pads[a]))
            return false;
        for (std::size_t b = 0; b < a; ++b)
            if (keys[a] == keys[b] || pads[a] == pads[b])
                return false;
    }
    keys_ = keys;
    pads_ = pads;
    return true;
}

bool KeyBindings::isDefault() const {
    for (int a = 0; a < kActionCount; ++a)
        if (keys_[static_cast<std::size_t>(a)] != kKeys[a] ||
            pads_[static_cast<std::size_t>(a)] != kPads[a])
            return false;
    return true;
}

std::optional<KeyBindings::Action> KeyBindings::actionForKey(int scancode) const {
    for (int a = 0; a < kActionCount; ++a)
        if (keys_[static_cast<std::size_t>(a)] == scancode)
            return static_cast<Action>(a);
    return std::nullopt;
}

std::optional<KeyBindings::Action> KeyBindings::actionForPad(int button) const {
    for (int a = 0; a < kActionCount; ++a)
        if (pads_[static_cast<std::size_t>(a)] == button)
            return static_cast<Action>(a);
    return std::nullopt;
}

// A new wait replaces the old one; an action out of range leaves the current wait as it was.
void KeyBindings::beginRebind(Action a, Device d) {
    if (a >= 0 && a < kActionCount)
        waiting_ = Wait{a, d};
}

bool KeyBindings::offerKey(int scancode) {
    if (!waiting_ || waiting_->device != Device::Keyboard)
        return false;
    // The keys kept for the menus still walk and choose while the page waits.
    if (!bindableKey(scancode))
        return false;
    Action a = waiting_->action;
    // Cleared before setKey(), because that runs onChanged: the callback then sees rebinding() as
    // false and can start another wait without losing it.
    waiting_.reset();
    setKey(a, scancode);
    return true;
}

bool KeyBindings::offerPad(int button) {
    if (!waiting_ || waiting_->device != Device::Gamepad)
        return false;
    // A d-pad press returns false and leaves the wait running, so the caller can still use it to
    // move.
    if (!bindablePad(button))
        return false;
    Action a = waiting_->action;
    waiting_.reset();
    setPad(a, button);
    return true;
}

std::string KeyBindings::keyName(int scancode) {
    const char* n = scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES
                        ? SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode))
                        : nullptr;
    return n && *n ? n : "?";
}

std::string KeyBindings::padName(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "A";
    case SDL_CONTROLLER_BUTTON_B:
        return "B";
    case SDL_CONTROLLER_BUTTON_X:
        return "X";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Y";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "Back";
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return "Guide";
    case SDL_CONTROLLER_BUTTON_START:
        return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "LS";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "RS";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "RB";
    default:
        // Valid buttons without a short name show their SDL number: d-pad up, which is 11, reads
        // "Button 11".
        return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX
                   ? "Button " + std::to_string(button)
                   : "?";
    }
}

} // namespace engine
