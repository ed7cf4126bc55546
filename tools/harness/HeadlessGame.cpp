/*
 * Builds a game without a window and tears it down again in a fixed order. Component types are
 * registered once per process, then each instance gets its own settings folder, engine and
 * physics. Content must be loaded before play can start, because the load also finds the game
 * manager's template.
 */
#include "tools/harness/HeadlessGame.h"

#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "app/Options.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/RegisterComponents.h"
#include "game/flow/GameManag.h"
#include "game/flow/WorldVar.h"

#include <atomic>
#include <unistd.h>

namespace harness {

namespace {
constexpr const char* kManagerTemplate = "templates/flow/game-manager.json";

// The static is set on the first call only, so later games in the process do not register the
// types again.
bool registerOnce() {
    static const bool registered = [] {
        app::registerEngineComponents();
        game::registerComponents();
        return true;
    }();
    return registered;
}
} // namespace

HeadlessGame::TempFolder::TempFolder() {
    // Unique within the process as well: several games may run one after another.
    static std::atomic<unsigned> made{0};
    path = std::filesystem::temp_directory_path() /
           ("rb-headless-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(path);
}

// The error code form does not throw on a file system error, which would end the program if it
// left a destructor.
HeadlessGame::TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// The comma expression registers the components before the store and the engine are built. The
// folder is declared ahead of the store, so its path already exists here.
HeadlessGame::HeadlessGame(std::uint64_t seed)
    : store_((registerOnce(), folder_.path)), engine_(seed), settings_(engine_, store_),
      ads_(engine_, engine::ads::AdConfig{}), input_(engine_) {
    engine_.addSubsystem(physics_);
}

// Shutdown comes first, while drawing and physics still exist. Physics is detached by hand
// because, declared after the engine, it is destroyed before it.
HeadlessGame::~HeadlessGame() {
    engine_.shutdown();
    render_.reset();
    engine_.removeSubsystem(physics_);
}

bool HeadlessGame::loadContent(const std::string& dir) {
    app::Options options;
    if (!dir.empty())
        options.contentDir = dir;
    content_ = app::loadContent(engine_, options);
    if (!content_)
        return false;
    // May be null without failing the load; startPlay then returns false.
    managerTemplate_ = content_->findTemplate(kManagerTemplate);
    return true;
}

bool HeadlessGame::startDrawing(std::string& why) {
    if (render_)
        return true;
    image_ = engine::ImageBackend::create(1280, 720, why);
    if (!image_)
        return false;
    render_ = std::make_unique<engine::RenderSystem>(engine_, *image_);
    return true;
}

bool HeadlessGame::prepare(bool draw, const std::string& contentDir, std::string& why) {
    if (draw && !startDrawing(why))
        return false;
    if (!loadContent(contentDir)) {
        why = "the content has problems (printed above)";
        return false;
    }
    return true;
}

bool HeadlessGame::startPlay(int level, int difficulty) {
    if (!managerTemplate_)
        return false;
    game::WorldVar::DifficultyLevel = difficulty;
    if (engine_.activeScene() < 0 && engine_.hasScene(0))
        engine_.loadScene(0);
    // A manager left from an earlier start is reused, with only its level and difficulty changed.
    game::GameManag* manager = game::GameManag::instance.get();
    if (!manager)
        manager = engine_.scene().instantiate(*managerTemplate_).getComponent<game::GameManag>();
    if (!manager)
        return false;
    manager->level = level;
    manager->difficultyLevel = difficulty;
    engine_.time().timeScale = 1;
    return engine_.loadScene(1);
}

} // namespace harness
