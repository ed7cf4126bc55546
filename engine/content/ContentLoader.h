// Reads content files into validated documents: checks every object, component and field
// against the component registry, expands template instances with their overrides, and
// resolves references. Every problem of a file is reported in the same pass; a file with
// any problem (or that uses a template with problems) is marked as not ok.
#pragma once

#include "engine/content/ContentDocument.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentSource.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;
class ContentPrefetch;

// Turns clip names into clips; the audio layer provides one.
class ClipResolver {
public:
    virtual ~ClipResolver() = default;
    // The clip of this name, or nullptr.
    virtual const AudioClip* resolve(std::string_view name) const = 0;
    // True when the resolver knows every clip, so that an unknown name is a content error.
    virtual bool complete() const { return false; }
};

struct ContentOptions {
    // Layer names, indexed by layer number (empty entries have no name). Content may write a
    // layer by number or by one of these names.
    std::vector<std::string> layerNames;
    const ClipResolver* clips = nullptr;
};

// Why `number` (a JSON number) is outside `range`, or "" when it is inside: "out of range:
// expected from 0 to 1, got the number 3". For checks of files the loader does not read.
std::string numberProblem(const nlohmann::json& number, const FieldRange& range);

// What is wrong with an asset path written in content ("" when nothing): the rules of
// content paths, and no ':'.
std::string checkAssetPath(std::string_view path);

// What a path under the content folder holds.
enum class ContentFileKind { Template, Scene, Other };
// templates/ and levels/ hold templates, scenes/ holds scenes.
ContentFileKind contentFileKind(std::string_view path);

class ContentLoader {
public:
    // Files with more objects than this (after expanding instances) are refused.
    static constexpr std::size_t kMaxObjects = 200000;
    // Objects nested deeper than this are refused (transforms walk the parent chain).
    static constexpr int kMaxDepth = 64;

    ContentLoader(const ContentSource& source, ContentOptions options, ContentErrors& errors);
    ~ContentLoader();

    // Takes the files from `prefetch` (already parsed, or parsed on demand) rather than
    // reading them; files it does not hold are read from the source.
    void usePrefetch(ContentPrefetch* prefetch) { prefetch_ = prefetch; }
    // Loads a template or scene file and the templates it uses (each file once).
    const ContentDocument& load(const std::string& path);
    // Checks the references to other template files and marks as not ok every file that
    // uses a file with problems. Call once every wanted file is loaded.
    void finish();

    const std::map<std::string, std::unique_ptr<ContentDocument>>& documents() const {
        return docs_;
    }
    const ContentOptions& options() const { return options_; }
    // Hands the documents over (the loader is empty afterwards).
    std::map<std::string, std::unique_ptr<ContentDocument>> release() { return std::move(docs_); }

private:
    friend class FileParser;
    struct Use {
        std::string path;    // the template used
        std::string pointer; // where
        bool instance = false;
    };
    struct TemplateRefCheck {
        std::string from, pointer, objectPath, field, target;
        const ComponentType* component = nullptr; // named in the reference
        const FieldValueInfo* info = nullptr;
    };

    const Component* probe(const ComponentType& type);

    const ContentSource& source_;
    ContentPrefetch* prefetch_ = nullptr;
    ContentOptions options_;
    ContentErrors& errors_;
    std::map<std::string, std::unique_ptr<ContentDocument>> docs_;
    std::map<std::string, std::vector<Use>> uses_;
    std::vector<TemplateRefCheck> templateChecks_;
    std::vector<std::string> loading_; // files being loaded, for cycles of instances
    std::unordered_map<const ComponentType*, std::unique_ptr<Component>> probes_;
};

} // namespace engine
