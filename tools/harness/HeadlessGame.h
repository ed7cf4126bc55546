// One headless game in this process, for the tools and tests that play it frame by frame (the
// level runs, Endless, the duels): the engine with its physics, input, a simulated ad network
// and settings kept in a temporary folder of its own, the content loaded as the game loads
// it, and, when asked, drawing into a 1280x720 image for a screenshot. The play scene starts
// as the menu's level tile starts it.
#pragma once

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/device/SettingsStore.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/flow/GameSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace harness {

class HeadlessGame {
public:
    explicit HeadlessGame(std::uint64_t seed);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Loads the content from `dir` (empty: the source tree's folder) and registers its
    // scenes. False when it has problems (they are printed).
    bool loadContent(const std::string& dir);
    // From now on every frame is drawn; false (with why) when no image could be made.
    bool startDrawing(std::string& why);
    // Both of the above, drawing only when asked to: false with why.
    bool prepare(bool draw, const std::string& contentDir, std::string& why);
    // Starts the play scene at `level` (0: Endless) and `difficulty` as the menu's tile does:
    // the game manager (made the first time), then scene 1. After loadContent.
    bool startPlay(int level, int difficulty);

    engine::Engine& engine() { return engine_; }
    engine::Input& input() { return input_; }
    engine::PhysicsWorld& physics() { return physics_; }
    engine::ContentLibrary* content() { return content_.get(); }
    // Null until startDrawing.
    engine::RenderSystem* render() { return render_.get(); }

private:
    struct TempFolder {
        std::filesystem::path path;
        TempFolder();
        ~TempFolder();
    };
    TempFolder folder_;
    engine::SettingsStore store_;
    engine::Engine engine_;
    game::GameSettings settings_;
    engine::ads::SimulatedAdNetwork ads_;
    engine::PhysicsWorld physics_;
    engine::Input input_;
    std::unique_ptr<engine::ImageBackend> image_;
    std::unique_ptr<engine::RenderSystem> render_;
    std::unique_ptr<engine::ContentLibrary> content_;
    engine::SceneObject* managerTemplate_ = nullptr;
};

} // namespace harness
