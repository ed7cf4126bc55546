// The frame-rate text: frames drawn since the game started over the game time since then,
// shown while the frame-rate switch is on (--show-fps, or the settings page's switch).
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/TextMesh.h"

namespace game {

class frameps : public engine::Component {
public:
    float avgFrameRate = 0;
    engine::Handle<engine::TextMesh> TextFps; // on its own object when not set
    // Ours: the switch, kept for the run (not a saved setting).
    static inline bool shown = false;
    // The switch is on and a frame-rate text runs in the scene.
    static bool onScreen() { return shown && running_ > 0; }

    static void describe(engine::FieldTable<frameps>& t);
    void onStart() override;
    void onFrame() override;
    void onEnable() override { ++running_; }
    void onDisable() override { --running_; }

private:
    static inline int running_ = 0;
};

} // namespace game
