// Reads SDL's events into Input each frame: fingers, the mouse as one more finger (without
// SDL's doubled touch-as-mouse and mouse-as-touch events), keyboard and game controllers;
// and hands window events (quit, focus, full screen, debug view) to the app's hooks.
#pragma once

#include "engine/input/Input.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace engine {

struct WindowHooks {
    std::function<void()> quit;             // the window closed, Ctrl+Q
    std::function<void()> toggleFullscreen; // F11, Alt+Enter
    std::function<void()> toggleDebugView;  // F1
    std::function<void(bool)> focusChanged; // false: unfocused or in the background
};

class SdlInput : public InputSource {
public:
    // Sets SDL's hints that stop touches and mouse events from being reported twice; call
    // before the window is made.
    static void setHints();

    SdlInput(SDL_Window* window, WindowHooks hooks);
    ~SdlInput() override;

    void pump(Input& input) override;
    // One event, as pump would handle it (tests push events through here).
    void handle(Input& input, const SDL_Event& e);

    // Keyboard and gamepad bindings, by SDL scancode and controller button.
    static const char* buttonForKey(int scancode);
    static const char* buttonForControllerButton(int button);
    // What is written on the key or the controller button bound to a screen button ("J",
    // "B", "Circle"): the first one the bindings above give it, in SDL's order of scancodes
    // and buttons; empty when none is bound. `shapes`: a controller whose face buttons
    // carry shapes rather than letters.
    static std::string keyLabel(std::string_view button);
    static std::string controllerButtonLabel(std::string_view button, bool shapes);
    // The keys and controls that steer the stick, as handle() reads them.
    static const char* stickKeysLabel() { return "WASD / ARROWS"; }
    static const char* stickPadLabel() { return "LEFT STICK / D-PAD"; }

private:
    Vec2 toPixels(float windowX, float windowY) const;
    int fingerId(std::int64_t key, bool create);
    static InputDevice padDevice(int instanceId);
    void releaseFinger(std::int64_t key);
    void refreshStick(Input& input);

    SDL_Window* window_;
    WindowHooks hooks_;
    std::unordered_map<std::int64_t, int> fingers_; // SDL finger (or mouse) -> game finger id
    std::vector<SDL_GameController*> controllers_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    Vec2 padRaw_, pad_, padDpad_; // left stick as read, after its dead zone; d-pad
    Vec2 lastStick_;
    bool started_ = false;
};

} // namespace engine
