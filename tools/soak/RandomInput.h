// Random input for the soak and the wander runs, given as a player's devices give it: SDL
// events (fingers anywhere on the screen, the keyboard's keys, a game controller's buttons,
// d-pad and left stick, the window losing and regaining focus) handed to the same SDL reader
// a window feeds, plus touches on the screen buttons in reach, found as a touch finds them.
// Seeded: the same seed gives the same input for the same run.
#pragma once

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
} // namespace engine

namespace soak {

class RandomInput : public engine::InputSource {
public:
    // Events started per second of frames, each kind on its own.
    struct Mix {
        float touches = 0.6f; // a finger anywhere, held and dragged for up to 1.5 s
        float buttons = 0.6f; // a tap on a screen button in reach
        float keys = 0.8f;    // arrows and WASD held, J K L, Escape, Enter
        float pad = 0.4f;     // controller buttons, d-pad, the left stick held off centre
        float focus = 0.02f;  // the window loses its focus for up to 2 s
        float rests = 0;      // the player puts the controls down for 5 to 30 s
    };
    struct Counts {
        long touches = 0, buttons = 0, keys = 0, pad = 0, focus = 0, rests = 0;
        long total() const { return touches + buttons + keys + pad + focus; }
    };

    RandomInput(engine::Engine& engine, std::uint64_t seed, Mix mix);
    RandomInput(engine::Engine& engine, std::uint64_t seed) : RandomInput(engine, seed, Mix{}) {}

    void pump(engine::Input& input) override;

    const Counts& counts() const { return counts_; }
    // The controls are down for a while (Mix::rests).
    bool resting() const { return resting_ > 0; }
    // Fewer events (a sixth) while on: the player is busy with the fight.
    void setCalm(bool calm) { calm_ = calm; }
    // Puts the controls down for this many frames.
    void rest(int frames) { resting_ = std::max(resting_, frames); }
    // Names of the screen buttons tapped so far.
    const std::set<std::string>& buttonsTapped() const { return tapped_; }

    // The screen buttons a touch at their place reaches now: under the main camera and in
    // the active focus groups, active, without a body, with a solid collider that is the one
    // found there.
    static void buttonsInReach(engine::Engine& engine, std::vector<engine::SceneObject*>& out);

private:
    struct Finger {
        std::int64_t key;
        float x, y;   // fractions of the screen, y down, as SDL gives them
        float dx, dy; // drift per frame
        int left;     // frames until it lifts
    };
    struct Held {
        int code; // scancode, controller button, or axis
        int left;
    };

    bool chance(float perSecond);
    void send(engine::Input& input, const SDL_Event& e);
    void touchAnywhere(engine::Input& input);
    void tapButton(engine::Input& input);
    void key(engine::Input& input);
    void pad(engine::Input& input);
    void fingerEvent(engine::Input& input, std::uint32_t type, const Finger& f);
    void keyEvent(engine::Input& input, int scancode, bool down);
    void padButtonEvent(engine::Input& input, int button, bool down);
    void padAxisEvent(engine::Input& input, int axis, float value);

    engine::Engine& engine_;
    engine::Random random_;
    Mix mix_;
    engine::SdlInput sdl_;
    Counts counts_;
    std::vector<Finger> fingers_;
    std::vector<Held> keysHeld_, padHeld_;
    int stickLeft_ = 0; // frames the left stick stays off centre
    int unfocused_ = 0; // frames until the focus comes back; 0: focused
    int resting_ = 0;   // frames until the player takes the controls again
    bool calm_ = false;
    std::int64_t nextFinger_ = 1;
    std::vector<engine::SceneObject*> buttons_;
    std::set<std::string> tapped_;
};

} // namespace soak
