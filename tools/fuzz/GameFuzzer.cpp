// Fuzz target of the whole load: the input is a scene file and, the same text, a template
// file, next to the game's own templates, with the physics settings and sounds of the
// game's content folder. What
// loads is built with the game's registered components into a live scene with the physics
// world, audio and a small software-rendered view, instantiated, and run for a few frames
// of physics steps. Whatever the input, nothing crashes, leaks, reads out of bounds or
// reaches an assertion inside Box2D.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/RegisterAudio.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentWriter.h"
#include "engine/content/JsonReader.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/RegisterInput.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RegisterRender.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "game/RegisterComponents.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef RB_CONTENT_DIR
#define RB_CONTENT_DIR "content"
#endif

namespace {

// The game's content, read once; every input is loaded beside it.
struct GameContent {
    engine::MemorySource files;
    std::vector<std::pair<std::string, std::string>> list;
    engine::PhysicsSettings physics;
    std::unique_ptr<engine::ImageBackend> image; // small, to keep runs fast
    engine::NullBackend none;

    GameContent() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::registerRenderComponents();
        engine::registerAudioComponents();
        engine::registerInputComponents();
        engine::registerPhysicsComponents();
        game::registerComponents();
        engine::FolderSource folder(RB_CONTENT_DIR);
        std::vector<std::string> problems;
        for (const std::string& path : folder.files(problems)) {
            std::string why;
            if (auto text = folder.read(path, why))
                list.emplace_back(path, std::move(*text));
        }
        for (auto& [path, text] : list) {
            if (path == "physics.json") {
                if (auto parsed = engine::parsePhysicsSettings(text, path); parsed.settings)
                    physics = *parsed.settings;
            } else if (path == engine::kSoundsFile) {
                engine::ContentErrors ignored;
                if (auto value = engine::parseContentJson(text, path, ignored))
                    if (auto sounds = engine::readSounds(*value, path, ignored))
                        engine::ClipLibrary::builtIn().setSounds(*sounds);
            }
        }
        std::string error;
        image = engine::ImageBackend::create(96, 54, error);
    }
};

class GameClips : public engine::ClipResolver {
public:
    const engine::AudioClip* resolve(std::string_view name) const override {
        return engine::ClipLibrary::builtIn().find(name);
    }
    bool complete() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GameContent content;
    static const GameClips clips;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Only the game's files that the input names (and the files they name): a template
    // nobody names cannot change the load, and loading all of them every run is slow.
    engine::MemorySource source;
    std::vector<const std::string*> named = {&text};
    std::vector<bool> taken(content.list.size(), false);
    for (std::size_t n = 0; n < named.size(); ++n)
        for (std::size_t i = 0; i < content.list.size(); ++i)
            if (!taken[i] && named[n]->find(content.list[i].first) != std::string::npos) {
                taken[i] = true;
                named.push_back(&content.list[i].second);
                source.add(content.list[i].first, content.list[i].second);
            }
    source.add("templates/fuzz.json", text);
    source.add("scenes/fuzz.json", text);

    engine::Engine engine(1);
    engine::PhysicsWorld physics(content.physics);
    engine.addSubsystem(physics);
    engine::NullAudioBackend audioBackend;
    engine::AudioSystem audio(engine, audioBackend);
    engine::Input input(engine);
    engine::RenderBackend& backend =
        content.image ? static_cast<engine::RenderBackend&>(*content.image) : content.none;
    engine::RenderSystem render(engine, backend);
    {
        engine::ContentOptions options;
        options.clips = &clips;
        options.layerNames.assign(content.physics.layerNames.begin(),
                                  content.physics.layerNames.end());
        engine::ContentLibrary library(engine, options);
        library.load(source);
        for (auto& e : library.errors().list())
            (void)e.text();
        library.registerScenes(engine);
        if (const auto* fuzz = library.findScene("fuzz"))
            engine.loadScene(fuzz->number);
        if (auto* t = library.findTemplate("templates/fuzz.json")) {
            engine.scene().instantiate(*t);
            engine.scene().instantiate(*t, engine::Vec3(1, 2), 30);
        }
        // The load happens in the first frame; five more give every callback a few steps.
        for (int frame = 0; frame < 6; ++frame)
            engine.runFrame(0.05f);
        for (auto* root : engine.scene().roots())
            (void)engine::writeObject(*root, &library).dump();
        engine.shutdown();
    }
    engine.removeSubsystem(physics);
    return 0;
}
