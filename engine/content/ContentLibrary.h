// All the content of the game: loads and checks every template and scene file, keeps the
// templates as dormant objects that components instantiate, and builds scenes into the live
// scene when the engine loads them.
#pragma once

#include "engine/content/ContentDocument.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentSource.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentPrefetch;
class Engine;
class Scene;
class SceneObject;

class ContentLibrary {
public:
    // Scenes without a number in their file get numbers from here on, in file order.
    static constexpr int kFirstUnnumberedScene = 100;

    struct SceneEntry {
        int number = -1;
        std::string name; // the file name without folder and ".json"
        std::string path;
    };
    // Checks a content file that another part of the engine owns (physics.json): adds its
    // problems to `errors`, under `file`.
    using FileCheck = std::function<void(const nlohmann::json& value, const std::string& file,
                                         ContentErrors& errors)>;

    // Templates live in a dormant scene of `engine`; the library must outlive the engine's
    // use of them and of the scenes it registers.
    explicit ContentLibrary(Engine& engine, ContentOptions options = {});
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // A check for a JSON file outside templates/, levels/ and scenes/; such files are
    // otherwise only checked to be well-formed JSON. Set before load().
    void addFileCheck(std::string path, FileCheck check);
    // A file that content with any template or scene cannot do without (physics.json: the
    // layer names and the collision matrix); load() reports it missing, saying `what` it
    // holds. A folder without templates and scenes needs nothing. Set before load().
    void requireFile(std::string path, std::string what);

    // Replaces the options given at construction. Set before load().
    void setOptions(ContentOptions options) { options_ = std::move(options); }

    // Lists the files of `source` and starts reading and parsing them on worker threads,
    // ahead of load(source), which checks them as they come. Meanwhile the caller may read
    // the files that decide the options (physics.json, sounds.json) without parsing them
    // twice. `source` must outlive load() (or the library, if load() never comes).
    void prefetch(const ContentSource& source);
    // A prefetched file's value, or nullptr when it is missing, unreadable or malformed
    // (load() reports why). For files outside templates/, levels/ and scenes/ also its text.
    const nlohmann::json* prefetchedValue(std::string_view path);
    const std::string* prefetchedText(std::string_view path);

    // Loads every file of the source (replacing what was loaded before), taking the files
    // that prefetch(source) started. Returns false when any file has a problem; errors()
    // lists them all. Files without problems, and only those, are available afterwards, but
    // the game must not start on partial content.
    bool load(const ContentSource& source);
    // Waits for the threads that free the parsed files after load() (the destructor and
    // the next load do too).
    void joinWorkers();
    // The parsed files are never freed, not even with the library: for the game's process,
    // which hands its memory back whole at exit (freeing them piece by piece, while the
    // first scene is built, would only cost time). Set before load().
    void keepParsedFiles();
    const ContentErrors& errors() const { return errors_; }
    std::size_t fileCount() const { return fileCount_; }

    // The dormant root of a template ("templates/weapons/sword.json"), or nullptr. Built at
    // the first call (or when a scene or template that refers to it is built).
    SceneObject* findTemplate(std::string_view path) const;
    Scene& templateScene() { return *templates_; }
    const Scene& templateScene() const { return *templates_; }
    // The file of a dormant template root, or nullptr.
    const std::string* templatePathOf(const SceneObject& root) const;
    const ContentDocument* document(std::string_view path) const;

    const std::vector<SceneEntry>& scenes() const { return scenes_; }
    const SceneEntry* findScene(std::string_view name) const;
    // Builds the objects of a scene into `scene`, creating all before any callback runs.
    // Returns false for an unknown scene.
    bool buildScene(std::string_view name, Scene& scene) const;
    // Registers every scene with the engine under its number and name.
    void registerScenes(Engine& engine) const;

    // Builds a document's objects into a scene, under `parent` when one is given; returns
    // the top objects. Exposed for tools and tests; scenes use buildScene.
    std::vector<SceneObject*> build(const ContentDocument& doc, Scene& scene,
                                    SceneObject* parent = nullptr) const;

private:
    struct Built {
        std::vector<SceneObject*> objects;               // by node
        std::vector<std::vector<Component*>> components; // by node, then component
    };
    // The objects of a template without problems, built into the dormant scene at the
    // first call; nullptr for any other path.
    const Built* templateBuilt(std::string_view path) const;
    Built create(const ContentDocument& doc, Scene& scene, SceneObject* parent) const;
    void assignReferences(const ContentDocument& doc, const Built& built) const;
    void readLayerNames();
    void numberScenes();

    ContentOptions options_;
    // The files being read for load(): their listing and its problems, and their parses.
    const ContentSource* prefetchSource_ = nullptr;
    std::vector<std::string> files_;
    std::vector<std::string> listProblems_;
    std::unique_ptr<ContentPrefetch> prefetch_;
    std::unique_ptr<ContentPrefetch> freeing_; // after load(): its workers free its files
    bool keepParsed_ = false;
    // Ends a prefetch: destroyed, or with keepParsedFiles() its workers joined and it left.
    void drop(std::unique_ptr<ContentPrefetch>& prefetch);
    std::unique_ptr<Scene> templates_;
    std::map<std::string, FileCheck> fileChecks_;
    std::map<std::string, std::string> requiredFiles_;
    std::map<std::string, std::unique_ptr<ContentDocument>> docs_;
    mutable std::map<std::string, Built, std::less<>> builtTemplates_; // built at first use
    std::vector<SceneEntry> scenes_;
    ContentErrors errors_;
    std::size_t fileCount_ = 0;
};

// Reads layer names from the value of content/physics.json when it has "layers" as an
// array of names (index = layer number) or as an object {"name": number}; else none.
std::vector<std::string> layerNamesFromPhysics(const nlohmann::json& physics);

} // namespace engine
