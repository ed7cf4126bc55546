/*
 * Builds a headless engine around the real content for the flow tests and steps it by hand. The
 * constructor registers the component types before it loads the templates that use them, then
 * opens the settings in a temporary folder and registers two scenes. Tests fill in the scene
 * builders, load a scene and advance it in fixed steps. Log capture works separately, by swapping
 * the global log sink for the life of an object.
 */
#include "FlowScene.h"

#include "engine/audio/RegisterAudio.h"
#include "engine/content/ContentSource.h"
#include "engine/core/SceneObject.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "game/RegisterComponents.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace flow_test {

namespace fs = std::filesystem;
using namespace engine;

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer. Each fixture
    // thus gets its own folder and no settings leak between tests.
    std::string tmpl = (fs::temp_directory_path() / "rb-flow-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
}

TempDir::~TempDir() {
    // The error_code form reports failure without throwing, as a destructor must not throw.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

CapturedLog::CapturedLog() {
    // The sink keeps a pointer to this object, so the object must stay where it is until its
    // destructor restores the old sink.
    old = setLogSink([this](std::string_view l) { lines.emplace_back(l); });
}

CapturedLog::~CapturedLog() {
    setLogSink(std::move(old));
}

bool CapturedLog::has(const std::string& part) const {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

FlowScene::FlowScene(std::uint64_t seed, std::optional<ads::AdConfig> adConfig) : engine(seed) {
    registerRenderComponents();
    registerAudioComponents();
    registerInputComponents();
    registerPhysicsComponents();
    game::registerComponents();
    // These are statics that outlive a scene, so values left by an earlier test in the same
    // process would otherwise carry over.
    game::WorldVar::Ennemy = 0;
    game::WorldVar::ChangeNumEnnemy = false;
    game::WorldVar::DifficultyLevel = 0;

    const std::string folder = RB_CONTENT_DIR;
    auto physicsSettings = loadPhysicsSettings(folder + "/physics.json");
    physics = std::make_unique<PhysicsWorld>(physicsSettings.settings.value_or(PhysicsSettings{}));
    engine.addSubsystem(*physics);
    ContentOptions options;
    if (physicsSettings.settings)
        options.layerNames.assign(physicsSettings.settings->layerNames.begin(),
                                  physicsSettings.settings->layerNames.end());
    content = std::make_unique<ContentLibrary>(engine, options);
    FolderSource source(folder);
    const bool ok = content->load(source);
    std::ostringstream problems;
    for (auto& e : content->errors().list())
        problems << e.text() << "\n";
    EXPECT_TRUE(ok) << problems.str();

    store = std::make_unique<SettingsStore>(dir.path());
    settings = std::make_unique<game::GameSettings>(engine, *store);
    if (adConfig)
        ads = std::make_unique<ads::SimulatedAdNetwork>(engine, *adConfig);
    // The builder is looked up when the scene loads, not now, so a test can set it after
    // construction; an unset one gives an empty scene.
    engine.registerScene(0, "menu", [this](Engine& e) {
        if (buildMenu)
            buildMenu(e.scene());
    });
    engine.registerScene(1, "play", [this](Engine& e) {
        if (buildPlay)
            buildPlay(e.scene());
    });
}

FlowScene::~FlowScene() {
    // Members are destroyed in reverse order, so physics, content and settings go before the
    // engine. Shutting it down first ends its use of them while they still exist.
    engine.shutdown();
}

SceneObject& FlowScene::make(const std::string& path, Vec3 at) {
    SceneObject* t = content->findTemplate(path);
    EXPECT_NE(t, nullptr) << path;
    return scene().instantiate(*t, at, 0);
}

int FlowScene::savedInt(const std::string& key, int fallback) {
    SettingsStore again(dir.path());
    EXPECT_TRUE(again.damagedCopy().empty());
    return again.getInt(key, fallback);
}

void FlowScene::frames(int n) {
    for (int i = 0; i < n; ++i)
        engine.runFrame(0.02f);
}

} // namespace flow_test
