/*
 * Turns SDL events into calls on Input and on the window hooks. pump() drains the queue and
 * handle() deals with each event in turn. Fingers and the left mouse button both go through
 * fingers_, which maps SDL's ids to small game ids from press to release. Keys, d-pad and left
 * stick each keep their own state, and refreshStick() merges them into the one direction Input
 * receives. The same binding functions serve both the presses and the labels, so the two agree.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The mouse is one finger; SDL finger ids are positive touch-device ids, so this never clashes.
constexpr std::int64_t kMouseKey = -1;
// Stick travel below this fraction reads as centred (worn sticks drift).
constexpr float kPadDeadZone = 0.2f;
} // namespace

// The finger handler does not check for touches made from the mouse, so without the second hint
// one click would put down two fingers.
void SdlInput::setHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

SdlInput::SdlInput(SDL_Window* window, WindowHooks hooks)
    : window_(window), hooks_(std::move(hooks)) {
    setHints();
    started_ = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
    // The controllers are closed first, while the subsystem that owns them is still running.
    for (auto* c : controllers_)
        SDL_GameControllerClose(c);
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

const char* SdlInput::buttonForKey(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_J:
        return "Hit";
    case SDL_SCANCODE_K:
        return "Kick";
    case SDL_SCANCODE_L:
        return "Shoot";
    case SDL_SCANCODE_ESCAPE:
        return "Pause";
    default:
        return nullptr;
    }
}

const char* SdlInput::buttonForControllerButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "Hit";
    case SDL_CONTROLLER_BUTTON_B:
        return "Kick";
    case SDL_CONTROLLER_BUTTON_X:
    // Shoot has two buttons; controllerButtonLabel() names X, the one with the lower SDL number.
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "Shoot";
    case SDL_CONTROLLER_BUTTON_START:
        return "Pause";
    default:
        return nullptr;
    }
}

std::string SdlInput::keyLabel(std::string_view button) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (const char* b = buttonForKey(sc); b && button == b)
            return SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    return {};
}

std::string SdlInput::controllerButtonLabel(std::string_view button, bool shapes) {
    // SDL names the buttons by their place on the pad; these are what the pads print there.
    static constexpr const char* kLetters[SDL_CONTROLLER_BUTTON_MAX] = {
        "A",  "B",    "X",    "Y",     "Back",  "Guide", "Start", "LS", "RS", "LB",      "RB",
        "Up", "Down", "Left", "Right", "Share", "P1",    "P2",    "P3", "P4", "Touchpad"};
    static constexpr const char* kShapes[SDL_CONTROLLER_BUTTON_MAX] = {
        "Cross", "Circle", "Square", "Triangle", "Share", "PS",   "Options",
        "L3",    "R3",     "L1",     "R1",       "Up",    "Down", "Left",
        "Right", "Mute",   "P1",     "P2",       "P3",    "P4",   "Touchpad"};
    // Both tables are indexed by SDL's button number. "Kick" is found at 1, which reads "B" or
    // "Circle".
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* name = buttonForControllerButton(b); name && button == name)
            return (shapes ? kShapes : kLetters)[b];
    return {};
}

// Window units can differ from pixels on high-density screens, and SDL's y runs down. In an
// 800x600 window with 1600x1200 pixels, (100, 50) becomes (200, 1100). The max() calls avoid
// dividing by a zero window size.
Vec2 SdlInput::toPixels(float wx, float wy) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    if (window_) {
        SDL_GetWindowSize(window_, &ww, &wh);
        if (SDL_Renderer* r = SDL_GetRenderer(window_))
            SDL_GetRendererOutputSize(r, &pw, &ph);
        else
            SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    }
    float sx = static_cast<float>(pw) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(ph) / static_cast<float>(std::max(wh, 1));
    return {wx * sx, static_cast<float>(ph) - wy * sy};
}

InputDevice SdlInput::padDevice(int instanceId) {
    SDL_GameController* c = SDL_GameControllerFromInstanceID(instanceId);
    switch (c ? SDL_GameControllerGetType(c) : SDL_CONTROLLER_TYPE_UNKNOWN) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
        return InputDevice::ShapeGamepad;
    default:
        return InputDevice::Gamepad;
    }
}

int SdlInput::fingerId(std::int64_t key, bool create) {
    if (auto it = fingers_.find(key); it != fingers_.end())
        return it->second;
    if (!create)
        return -1;
    // The lowest free id, as phones number their fingers.
    int id = 0;
    // With 0 and 2 in use, 0 is taken, 1 is free, and the break leaves before ++id can move past
    // it.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : fingers_)
            taken |= v == id;
        if (!taken)
            break;
    }
    fingers_[key] = id;
    return id;
}

void SdlInput::releaseFinger(std::int64_t key) {
    fingers_.erase(key);
}

void SdlInput::refreshStick(Input& input) {
    // Opposite keys cancel to zero, and then the d-pad or the stick takes over. Right and up give
    // (1, 1), normalized to about (0.71, 0.71), so a diagonal is no stronger than a straight push.
    // The stick alone keeps its length, for a partial tilt.
    Vec2 keys{(right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f),
              (up_ ? 1.0f : 0.0f) - (down_ ? 1.0f : 0.0f)};
    Vec2 v = keys.sqrMagnitude() > 0       ? keys.normalized()
             : padDpad_.sqrMagnitude() > 0 ? padDpad_.normalized()
                                           : pad_;
    // Sent only on a change, so handlers can call this after every event.
    if (!(v == lastStick_)) {
        lastStick_ = v;
        input.setStick(v);
    }
}

void SdlInput::pump(Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(input, e);
}

void SdlInput::handle(Input& input, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        if (hooks_.quit)
            hooks_.quit();
        break;
    // SDL sends both events on the way to the background, so the hook can get false twice in a
    // row.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        input.setFocused(false);
        if (hooks_.focusChanged)
            hooks_.focusChanged(false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        input.setFocused(true);
        if (hooks_.focusChanged)
            hooks_.focusChanged(true);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            bool on = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (!on) {
                // A key let go while another window has the focus must not stay held here. Zeroing
                // lastStick_ makes the next direction count as a change, even if it is the same
                // one. With the ids gone, later moves and releases of those fingers are ignored.
                left_ = right_ = up_ = down_ = false;
                lastStick_ = {};
                fingers_.clear();
            }
            input.setFocused(on);
            if (hooks_.focusChanged)
                hooks_.focusChanged(on);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // The size is in pixels: with 1080x1920, a touch at (0.25, 0.1) lands at (270, 1728).
        int w = 1, h = 1;
        if (window_) {
            if (SDL_Renderer* r = SDL_GetRenderer(window_))
                SDL_GetRendererOutputSize(r, &w, &h);
        } else {
            w = input.screenWidth(), h = input.screenHeight();
        }
        // Finger positions are fractions of the window, y down.
        Vec2 p{e.tfinger.x * static_cast<float>(w), (1 - e.tfinger.y) * static_cast<float>(h)};
        // Clearing the sign bit keeps the key from ever equalling kMouseKey, which is -1.
        std::int64_t key = static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
        if (e.type == SDL_FINGERDOWN) {
            input.fingerDown(fingerId(key, true), p);
        } else if (int id = fingerId(key, false); id >= 0) {
            if (e.type == SDL_FINGERMOTION) {
                input.fingerMove(id, p);
            } else {
                input.fingerUp(id, p);
                releaseFinger(key);
            }
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches already arrive as fingers; the mouse copies SDL makes of them are dropped.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            break;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            input.fingerDown(fingerId(kMouseKey, true), toPixels(static_cast<float>(e.button.x),
                                                                 static_cast<float>(e.button.y)));
        } else if (int id = fingerId(kMouseKey, false); id >= 0) {
            input.fingerUp(
                id, toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            releaseFinger(kMouseKey);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        // The mouse has an id only between press and release, so plain hovering sends nothing.
        if (int id = fingerId(kMouseKey, false); id >= 0)
            input.fingerMove(
                id, toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Scancode sc = e.key.keysym.scancode;
        bool playKey = buttonForKey(sc) != nullptr; // a key that plays: the hints show keys
        switch (sc) {
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_A:
            left_ = down;
            playKey = true;
            break;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_D:
            right_ = down;
            playKey = true;
            break;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
            up_ = down;
            playKey = true;
            break;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
            down_ = down;
            playKey = true;
            break;
        default:
            break;
        }
        // Only keys that play switch the device; F1, F11 and Enter leave it as it was.
        if (down && playKey)
            input.useDevice(InputDevice::Keyboard);
        // Runs for releases too, before they are filtered out below, or the stick would stay
        // pushed. Repeats stop there as well, so a held key presses its button once.
        refreshStick(input);
        if (!down || e.key.repeat)
            break;
        // Ctrl+Q quits from anywhere: by the key's label, so it is the Q of the layout.
        if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
            if (hooks_.quit)
                hooks_.quit();
        } else if (sc == SDL_SCANCODE_F11 ||
                   (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            // Tested before plain Enter, or Alt+Enter on a menu would submit instead.
            if (hooks_.toggleFullscreen)
                hooks_.toggleFullscreen();
        } else if (sc == SDL_SCANCODE_F1) {
            if (hooks_.toggleDebugView)
                hooks_.toggleDebugView();
        } else if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                   input.navigating()) {
            input.navigate(NavAction::Submit);
        } else if (sc == SDL_SCANCODE_ESCAPE && input.navigating()) {
            // Escape is bound to Pause as well; on a menu this branch wins, so it goes back
            // instead of pressing Pause.
            input.navigate(NavAction::Back);
        } else if (const char* b = buttonForKey(sc)) {
            input.press(b);
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index; for the removal below it is an instance id.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            controllers_.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                controllers_.erase(it);
                // No release events will follow from this pad, so its tilt and d-pad are cleared.
                // The state is shared by all pads, so a direction held on another one is cleared
                // too. The erase above invalidates the iterator, so the loop has to stop here.
                pad_ = padRaw_ = padDpad_ = {};
                refreshStick(input);
                break;
            }
        break;
    case SDL_CONTROLLERAXISMOTION: {
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            padRaw_.x = v;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            padRaw_.y = -v; // controllers report down as positive
        else
            break;
        // Each event carries one axis, so padRaw_ keeps the other, and the dead zone applies to
        // the length of both. A length of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, so the output grows
        // from 0 at the zone's edge instead of jumping; lengths over 1 are capped at 1. The first
        // case also avoids dividing by zero.
        float m = padRaw_.magnitude();
        pad_ = m <= kPadDeadZone
                   ? Vec2{}
                   : padRaw_ * ((std::min(m, 1.0f) - kPadDeadZone) / (1 - kPadDeadZone) / m);
        // A drifting stick inside the dead zone does not switch the device to the gamepad.
        if (pad_.sqrMagnitude() > 0)
            input.useDevice(padDevice(e.caxis.which));
        refreshStick(input);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (down)
            input.useDevice(padDevice(e.cbutton.which));
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            padDpad_.x = down ? -1.0f : 0.0f;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            padDpad_.x = down ? 1.0f : 0.0f;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            padDpad_.y = down ? 1.0f : 0.0f;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            padDpad_.y = down ? -1.0f : 0.0f;
            break;
        default:
            // Releases end here: for these buttons Input is told only of presses.
            if (!down)
                break;
            // On a page of buttons A and B choose and go back; in the fight they hit and kick.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A && input.navigating())
                input.navigate(NavAction::Submit);
            else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B && input.navigating())
                input.navigate(NavAction::Back);
            else if (const char* b = buttonForControllerButton(e.cbutton.button))
                input.press(b);
            break;
        }
        refreshStick(input);
        break;
    }
    default:
        break;
    }
}

} // namespace engine
