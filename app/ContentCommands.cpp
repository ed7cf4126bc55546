#include "app/ContentCommands.h"

#include "app/ContentFolder.h"
#include "engine/ads/AdConfig.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "game/ui/MenuLinks.h"

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace app {

namespace {

// Gravity beyond a hundred times the Earth's flings every body out of the level in one
// step, and far beyond it the solver's sums overflow. Reports each part out of range;
// true when it reported one (the physics layer's own reading then adds nothing).
bool checkGravityRange(const nlohmann::json& value, const std::string& file,
                       engine::ContentErrors& errors) {
    static const auto kRange = engine::FieldRange::finite(1000);
    auto it = value.is_object() ? value.find("gravity") : value.end();
    if (!value.is_object() || it == value.end() || !it->is_array())
        return false;
    bool reported = false;
    for (std::size_t i = 0; i < it->size() && i < 2; ++i) {
        const nlohmann::json& part = (*it)[i];
        if (!part.is_number())
            continue;
        if (std::string why = engine::numberProblem(part, kRange); !why.empty()) {
            errors.add({file, "/gravity/" + std::to_string(i), "", "gravity",
                        why.append(i == 0 ? " for x" : " for y")});
            reported = true;
        }
    }
    return reported;
}

// Loads the folder with the physics layer's own reading of physics.json: its layer names
// for content to use, and its problems among the others. The source is the one prefetched.
bool loadFolder(engine::ContentLibrary& library, const engine::ContentSource& source) {
    library.requireFile("physics.json",
                        "the layer names, which layers collide, gravity and solver iterations");
    library.addFileCheck("physics.json", [](const nlohmann::json& value, const std::string& file,
                                            engine::ContentErrors& errors) {
        bool gravityChecked = checkGravityRange(value, file, errors);
        auto result = engine::parsePhysicsSettings(value.dump(), file);
        for (auto& e : result.errors)
            if (!gravityChecked || e.pointer != "/gravity")
                errors.add({file, e.pointer, "", "", e.reason});
    });
    library.requireFile(engine::kSoundsFile, "the game's sound effects");
    library.addFileCheck(
        engine::kSoundsFile,
        [](const nlohmann::json& value, const std::string& file, engine::ContentErrors& errors) {
            engine::readSounds(value, file, errors);
        });
    library.addFileCheck("ads.json", [](const nlohmann::json& value, const std::string& file,
                                        engine::ContentErrors& errors) {
        engine::ads::AdConfig config;
        std::string why;
        if (!engine::ads::parseAdConfig(value.dump(), file, config, why))
            errors.add({file, "", "", "", why.substr(why.find(": ") + 2)});
    });
    library.addFileCheck("links.json", [](const nlohmann::json& value, const std::string& file,
                                          engine::ContentErrors& errors) {
        game::LinkValues links;
        std::string why;
        if (!game::parseLinks(value.dump(), file, links, why))
            errors.add({file, "", "", "", why.substr(why.find(": ") + 2)});
    });
    return library.load(source);
}

// The level generator names its 30 layouts in order; a null entry is a level not built
// yet. Each is a note, not a problem: the game runs, and that level starts empty.
void printUnbuiltLevels(const engine::ContentLibrary& library, std::FILE* out) {
    for (const auto& entry : library.scenes()) {
        const engine::ContentDocument* doc = library.document(entry.path);
        if (!doc)
            continue;
        for (const auto& node : doc->nodes)
            for (const auto& component : node.components()) {
                if (!component.type || component.type->name() != "LevelGenerator")
                    continue;
                for (const auto& field : component.fields) {
                    if (field.info->name != "LevelGenerate")
                        continue;
                    const auto& items = field.value.items;
                    std::size_t missing = 0;
                    for (std::size_t i = 0; i < items.size(); ++i)
                        if (items[i].ref.kind == engine::ContentRef::Kind::None) {
                            ++missing;
                            std::fprintf(out,
                                         "note: %s: level %zu has no layout yet "
                                         "(LevelGenerator.LevelGenerate[%zu] is null)\n",
                                         entry.path.c_str(), i + 1, i);
                        }
                    std::fprintf(out, "note: %s: %zu of %zu levels built\n", entry.path.c_str(),
                                 items.size() - missing, items.size());
                }
            }
    }
}

// Content names its clips from the sounds file; a name outside them is a content error
// rather than a silent sound. While the sounds file itself has problems (reported with the
// rest) its names are not known, and clip names are not checked.
class SoundFileClips : public engine::ClipResolver {
public:
    explicit SoundFileClips(bool known) : known_(known) {}
    const engine::AudioClip* resolve(std::string_view name) const override {
        return engine::ClipLibrary::builtIn().find(name);
    }
    bool complete() const override { return known_; }

private:
    bool known_;
};

// Synthesizes the folder's sound effects into the game's clip library; false when the
// sounds file is missing or has problems (the game then stays silent, and the check
// reports why).
bool loadSounds(engine::ContentLibrary& library) {
    const nlohmann::json* value = library.prefetchedValue(engine::kSoundsFile);
    engine::ContentErrors ignored; // reported when the file itself is checked
    auto sounds = value ? engine::readSounds(*value, engine::kSoundsFile, ignored) : std::nullopt;
    if (!sounds)
        return false;
    engine::ClipLibrary::builtIn().setSounds(*sounds);
    return true;
}

// The folder's physics settings, when physics.json reads; its problems are reported with
// the rest of the content.
std::optional<engine::PhysicsSettings> physicsSettingsOf(engine::ContentLibrary& library) {
    if (const std::string* text = library.prefetchedText("physics.json"))
        return engine::parsePhysicsSettings(*text, "physics.json").settings;
    return std::nullopt;
}

engine::ContentOptions optionsFor(const std::optional<engine::PhysicsSettings>& physics,
                                  bool soundsKnown) {
    static const SoundFileClips known(true), unknown(false);
    engine::ContentOptions options;
    options.clips = soundsKnown ? &known : &unknown;
    if (physics)
        options.layerNames.assign(physics->layerNames.begin(), physics->layerNames.end());
    return options;
}

void printProblems(const engine::ContentLibrary& library, const std::filesystem::path& folder,
                   std::FILE* err) {
    for (auto& e : library.errors().list())
        std::fprintf(err, "%s\n", e.text().c_str());
    std::fprintf(err, "content: %zu problem%s in %s\n", library.errors().size(),
                 library.errors().size() == 1 ? "" : "s", folder.string().c_str());
}

} // namespace

std::filesystem::path contentFolder(const Options& options) {
    return findContentFolder(options.contentDir).folder;
}

namespace {

// The folder to read, or nullopt after saying where the game looked: a game installed
// without its data, or a build moved away from its source tree, names the places rather
// than a list of missing files. A --content folder is always read (the loader names what
// is missing in it).
std::optional<std::filesystem::path> chosenFolder(const Options& options, std::FILE* err) {
    ContentSearch search = findContentFolder(options.contentDir);
    if (!search.found && !options.contentDir) {
        std::fprintf(err, "ragdoll-brawl: %s\n", notFoundMessage(search).c_str());
        return std::nullopt;
    }
    return search.folder;
}

} // namespace

int checkContent(const Options& options, std::FILE* out, std::FILE* err) {
    auto chosen = chosenFolder(options, err);
    if (!chosen)
        return 1;
    const std::filesystem::path& folder = *chosen;
    engine::Engine engine;
    engine::FolderSource source(folder);
    engine::ContentLibrary library(engine);
    library.prefetch(source);
    const auto physics = physicsSettingsOf(library);
    library.setOptions(optionsFor(physics, loadSounds(library)));
    if (!loadFolder(library, source)) {
        printProblems(library, folder, err);
        return 1;
    }
    printUnbuiltLevels(library, out);
    std::fprintf(out, "content: %zu files in %s, no problems\n", library.fileCount(),
                 folder.string().c_str());
    return 0;
}

ContentStart::ContentStart() = default;
ContentStart::ContentStart(ContentStart&&) noexcept = default;
ContentStart& ContentStart::operator=(ContentStart&&) noexcept = default;
ContentStart::~ContentStart() = default;

ContentStart startContent(engine::Engine& engine, const Options& options) {
    ContentStart started;
    ContentSearch search = findContentFolder(options.contentDir);
    if (!search.found && !options.contentDir)
        return started; // loadContent says where it looked
    started.source = std::make_unique<engine::FolderSource>(search.folder);
    started.library = std::make_unique<engine::ContentLibrary>(engine);
    started.library->prefetch(*started.source);
    return started;
}

std::unique_ptr<engine::ContentLibrary> loadContent(engine::Engine& engine, const Options& options,
                                                    std::FILE* err) {
    return loadContent(engine, options, startContent(engine, options), err);
}

std::unique_ptr<engine::ContentLibrary> loadContent(engine::Engine& engine, const Options& options,
                                                    ContentStart started, std::FILE* err) {
    auto chosen = chosenFolder(options, err);
    if (!chosen)
        return nullptr;
    const std::filesystem::path& folder = *chosen;
    if (!started.library)
        started = startContent(engine, options);
    const engine::FolderSource& source = *started.source;
    std::unique_ptr<engine::ContentLibrary> library = std::move(started.library);
    const auto physics = physicsSettingsOf(*library);
    library->setOptions(optionsFor(physics, loadSounds(*library)));
    if (!loadFolder(*library, source)) {
        printProblems(*library, folder, err);
        return nullptr;
    }
    // The world takes the collision matrix, gravity and solver settings from physics.json.
    if (auto* world = engine.subsystem<engine::PhysicsWorld>(); world && physics)
        world->applySettings(*physics);
    library->registerScenes(engine);
    return library;
}

} // namespace app
