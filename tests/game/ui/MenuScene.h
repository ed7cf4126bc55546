// The real menu and play scenes of the content, run headless with input, the simulated ad
// network (loads answer at once), a settings store in a temporary folder, the device
// language set for the run, and links that are recorded instead of opened. Frames of
// 0.02 s. Buttons are pressed the way keyboard and scripts press them: a touch begins at
// the button's place on the screen.
#pragma once

#include "FlowScene.h"

#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/ui/MenuLinks.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_test {

engine::ads::AdConfig quickAds();

// Sets the locale the device language is read from, and puts the old one back.
class Language {
public:
    explicit Language(const char* locale);
    ~Language();

private:
    std::string old_;
    bool had_ = false;
};

struct MenuScene {
    explicit MenuScene(const char* locale = "en_GB.UTF-8", engine::ads::AdConfig ads = quickAds());
    ~MenuScene();

    Language language;
    flow_test::FlowScene f;
    engine::NullBackend backend{1280, 720};
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::Input> input;
    std::vector<std::string> opened; // links asked for
    std::unique_ptr<game::MenuLinks> links;

    engine::Scene& scene() { return f.scene(); }
    void start() { f.engine.loadScene(0); }
    void frames(int n) { f.frames(n); }
    // Presses the active object of that name and runs two frames (the press and its end).
    void press(const std::string& name);
    // A touch that begins and ends on this object.
    void tap(engine::SceneObject& o);
    void nav(engine::NavAction a);
    bool active(const std::string& path);
    engine::SceneObject* object(const std::string& path);
    // Loads the menu, goes Play, Level Mode and touches the tile of `level`.
    void playLevel(int level);
};

} // namespace ui_test
