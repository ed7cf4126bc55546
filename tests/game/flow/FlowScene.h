// Headless runs of small play scenes built in code from the real templates (elevators,
// spawn trigger, game manager, fighters): physics, the content library, a settings store in
// a temporary folder, and optionally the simulated ad network. Frames of 0.02 s, so one
// frame is one physics step. Scenes 0 and 1 are registered with builders the test sets.
#pragma once

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/device/Log.h"
#include "engine/device/SettingsStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/flow/GameSettings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flow_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CapturedLog {
    std::vector<std::string> lines;
    engine::LogSink old;
    CapturedLog();
    ~CapturedLog();
    bool has(const std::string& part) const;
};

struct FlowScene {
    explicit FlowScene(std::uint64_t seed = 1, std::optional<engine::ads::AdConfig> ads = {});
    ~FlowScene();

    TempDir dir;
    engine::Engine engine;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::ContentLibrary> content;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<game::GameSettings> settings;
    std::unique_ptr<engine::ads::SimulatedAdNetwork> ads;
    std::function<void(engine::Scene&)> buildMenu, buildPlay;

    engine::Scene& scene() { return engine.scene(); }
    engine::SceneObject& make(const std::string& templatePath, engine::Vec3 at = {});
    // Re-reads the settings file, as the next run of the game would.
    int savedInt(const std::string& key, int fallback);
    void frames(int n);
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
};

} // namespace flow_test
