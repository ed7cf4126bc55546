/*
 * Builds a headless game world for the fighter tests and tools from the real content folder. The
 * constructor registers the component types, sets up physics and input, loads the content and then
 * opens the scene, in that order because each stage uses the earlier ones. Tests then fetch
 * objects by path and advance the world in fixed steps with a held stick.
 */
#include "Sandbox.h"

#include "engine/audio/RegisterAudio.h"
#include "engine/content/ContentSource.h"
#include "engine/core/SceneObject.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "game/RegisterComponents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace testing_support {

using namespace engine;

Sandbox::Sandbox(const std::string& sceneName, std::uint64_t seed) : engine(seed) {
    registerRenderComponents();
    registerAudioComponents();
    registerInputComponents();
    registerPhysicsComponents();
    game::registerComponents();

    std::string folder = RB_CONTENT_DIR;
#ifdef RB_TUNING_CONTENT_ENV
    // The tuning tool may read a copy of the content, to try values side by side.
    if (const char* dir = std::getenv("RB_TUNING_CONTENT"))
        folder = dir;
#endif
    // A failed load is reported without stopping the constructor, which goes on with default
    // physics settings.
    auto settings = loadPhysicsSettings(folder + "/physics.json");
    EXPECT_TRUE(settings.ok());
    physics = std::make_unique<PhysicsWorld>(settings.settings.value_or(PhysicsSettings{}));
    engine.addSubsystem(*physics);
    input = std::make_unique<Input>(engine);

    ContentOptions options;
    if (settings.settings)
        options.layerNames.assign(settings.settings->layerNames.begin(),
                                  settings.settings->layerNames.end());
    content = std::make_unique<ContentLibrary>(engine, options);
    FolderSource source(folder);
    bool ok = content->load(source);
    std::ostringstream problems;
    for (auto& e : content->errors().list())
        problems << e.text() << "\n";
    EXPECT_TRUE(ok) << problems.str();
    content->registerScenes(engine);
    EXPECT_TRUE(engine.loadScene(sceneName)) << sceneName;
}

Sandbox::~Sandbox() {
    // Runs before the members are destroyed, so the physics world and input still exist while the
    // engine shuts down.
    engine.shutdown();
}

SceneObject& Sandbox::object(const std::string& path) {
    SceneObject* o = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string name =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only the first name is searched in the whole scene, inactive objects included; later
        // ones are looked up among the children of the object just found. "Perso/bout/Tete" is cut
        // at 0, 6 and 11.
        o = o ? o->child(name) : scene().findIncludingInactive(name);
        if (!o || end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!o)
        throw std::runtime_error("no object " + path);
    return *o;
}

void Sandbox::run(int frames, Vec2 stick) {
    // Set once and held for all the frames; 50 frames make one second of game time.
    input->setStick(stick);
    for (int i = 0; i < frames; ++i)
        engine.runFrame(0.02f);
}

} // namespace testing_support
