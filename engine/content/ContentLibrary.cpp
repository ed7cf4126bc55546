/*
 * Loads a source's content files into checked documents and builds scene objects from them on
 * request. load() works through the files of a prefetch, starting one itself if needed, and
 * gathers their problems in errors_; numberScenes() then lists the scenes that can be built.
 * Building takes two passes: create() makes objects and components with their plain values, and
 * assignReferences() then sets the handles, since a reference may point to an object made later.
 * Templates are built in the library's own dormant scene when first asked for and stay there until
 * the next load().
 */
#include "engine/content/ContentLibrary.h"

#include "engine/content/ContentPrefetch.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace engine {

namespace {

// Writes the plain (non-reference) part of a value into a field's memory.
void writePlain(const FieldValueInfo& info, void* p, const ContentValue& v,
                const ClipResolver* clips) {
    switch (info.kind) {
    case FieldKind::Bool:
        *static_cast<bool*>(p) = v.b;
        break;
    case FieldKind::Int:
        *static_cast<int*>(p) = v.i;
        break;
    case FieldKind::Float:
        *static_cast<float*>(p) = v.f;
        break;
    case FieldKind::Vec2:
        *static_cast<Vec2*>(p) = v.v.xy();
        break;
    case FieldKind::Vec3:
        *static_cast<Vec3*>(p) = v.v;
        break;
    case FieldKind::Color:
        *static_cast<Color*>(p) = v.c;
        break;
    case FieldKind::String:
        *static_cast<std::string*>(p) = v.s;
        break;
    case FieldKind::Enum:
        // The enum's own type is unknown here, so its size is left to setEnum.
        info.setEnum(p, v.i);
        break;
    case FieldKind::AudioClip: {
        auto& clip = *static_cast<AudioClipRef*>(p);
        // The name is kept even without a resolver; the clip is then null.
        clip.name = v.s;
        clip.clip = clips && !v.s.empty() ? clips->resolve(v.s) : nullptr;
        break;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        info.asHandle(p)->reset(); // set once every object exists
        break;
    case FieldKind::Array:
        break;
    }
}

} // namespace

// Takes either form of "layers": a list, where the place is the layer number, or an object of name
// to number. Numbers outside 0..31 are dropped, and anything else gives no names.
std::vector<std::string> layerNamesFromPhysics(const nlohmann::json& physics) {
    std::vector<std::string> names;
    if (!physics.is_object())
        return names;
    auto it = physics.find("layers");
    if (it == physics.end())
        return names;
    if (it->is_array()) {
        // An entry that is not a string still takes its place, so the later numbers do not shift.
        for (std::size_t i = 0; i < it->size() && i < 32; ++i)
            names.push_back((*it)[i].is_string() ? (*it)[i].get<std::string>() : std::string());
    } else if (it->is_object()) {
        for (auto& [name, number] : it->items())
            if (number.is_number_integer() && number.get<long long>() >= 0 &&
                number.get<long long>() < 32) {
                auto n = static_cast<std::size_t>(number.get<long long>());
                // Gaps stay empty: a lone layer with number 3 gives four names, the first three
                // empty.
                if (names.size() <= n)
                    names.resize(n + 1);
                names[n] = name;
            }
    }
    return names;
}

ContentLibrary::ContentLibrary(Engine& engine, ContentOptions options)
    : options_(std::move(options)), templates_(std::make_unique<Scene>(engine)) {
    templates_->setDormant(true);
}

ContentLibrary::~ContentLibrary() {
    drop(prefetch_);
    drop(freeing_);
}

// Leaves `prefetch` null either way. Normally the object is destroyed here with its files; after
// keepParsedFiles() it is finished first and then let go without being destroyed, since nothing
// could reach it later to finish it.
void ContentLibrary::drop(std::unique_ptr<ContentPrefetch>& prefetch) {
    if (!prefetch)
        return;
    if (!keepParsed_) {
        prefetch.reset();
        return;
    }
    prefetch->finish();
    (void)prefetch.release(); // its files go with the process
}

void ContentLibrary::keepParsedFiles() {
    keepParsed_ = true;
    if (prefetch_)
        prefetch_->keepFiles();
}

// load() calls the check only for a .json file of kind Other whose value could be parsed. A second
// check for a path replaces the first.
void ContentLibrary::addFileCheck(std::string path, FileCheck check) {
    fileChecks_[std::move(path)] = std::move(check);
}

void ContentLibrary::requireFile(std::string path, std::string what) {
    requiredFiles_[std::move(path)] = std::move(what);
}

void ContentLibrary::readLayerNames() {
    if (!options_.layerNames.empty())
        return;
    // Problems of the file are reported when the file itself is checked.
    if (const nlohmann::json* value = prefetchedValue("physics.json"))
        options_.layerNames = layerNamesFromPhysics(*value);
}

// Gets the files going ahead of load(), which uses them only if given the same source object: it
// compares addresses, so the source must stay alive until then.
void ContentLibrary::prefetch(const ContentSource& source) {
    drop(prefetch_);
    drop(freeing_);
    listProblems_.clear();
    files_ = source.files(listProblems_);
    prefetchSource_ = &source;
    prefetch_ = std::make_unique<ContentPrefetch>(source, files_);
    if (keepParsed_)
        prefetch_->keepFiles();
}

void ContentLibrary::joinWorkers() {
    drop(freeing_);
}

// The pointer belongs to the current prefetch, so it is good only until load() hands the files
// over to be freed; after that this returns null until the next prefetch.
const nlohmann::json* ContentLibrary::prefetchedValue(std::string_view path) {
    const PrefetchedFile* file = prefetch_ ? prefetch_->get(path) : nullptr;
    return file && file->value ? &*file->value : nullptr;
}

const std::string* ContentLibrary::prefetchedText(std::string_view path) {
    const PrefetchedFile* file = prefetch_ ? prefetch_->get(path) : nullptr;
    return file && file->readable && contentFileKind(path) == ContentFileKind::Other ? &file->text
                                                                                     : nullptr;
}

bool ContentLibrary::load(const ContentSource& source) {
    // The built templates hold pointers to the objects cleared here, so the two go together.
    templates_->clearAll();
    builtTemplates_.clear();
    docs_.clear();
    scenes_.clear();
    errors_.clear();
    fileCount_ = 0;
    if (!prefetch_ || prefetchSource_ != &source)
        prefetch(source);
    // Before the loader is made, as it is given options_ with these names.
    readLayerNames();

    std::vector<std::string> problems = std::move(listProblems_);
    std::vector<std::string> files = std::move(files_);
    for (auto& p : problems) {
        ContentError e;
        // For "a.json: no access" the file is a.json and the message the rest; without a colon
        // both take the whole text.
        auto colon = p.find(": ");
        e.file = p.substr(0, colon);
        e.message = colon == std::string::npos ? p : p.substr(colon + 2);
        errors_.add(std::move(e));
    }
    bool anyContent = std::any_of(files.begin(), files.end(), [](const std::string& f) {
        return contentFileKind(f) != ContentFileKind::Other;
    });
    // The binary search relies on the source listing its files in sorted order. A source with no
    // content files at all is not asked for the required ones.
    for (auto& [path, what] : requiredFiles_)
        if (anyContent && !std::binary_search(files.begin(), files.end(), path))
            errors_.add({path, "", "", "", "the file is missing; it holds " + what});
    ContentLoader loader(source, options_, errors_);
    loader.usePrefetch(prefetch_.get());
    for (const std::string& path : files) {
        ContentFileKind kind = contentFileKind(path);
        if (kind != ContentFileKind::Other) {
            ++fileCount_;
            loader.load(path);
        } else if (path.ends_with(".json")) {
            ++fileCount_;
            const PrefetchedFile* file = prefetch_->get(path);
            if (!file->readable) {
                errors_.add({path, "", "", "", "cannot read the file: " + file->why});
                continue;
            }
            errors_.append(file->errors);
            if (auto check = fileChecks_.find(path); file->value && check != fileChecks_.end())
                check->second(*file->value, path, errors_);
        }
    }
    // The loader holds the prefetch, so it finishes before the files are given up.
    loader.finish();
    // The workers free the parsed files while the caller goes on; joined at the next
    // prefetch or with the library.
    prefetch_->close();
    freeing_ = std::move(prefetch_);
    prefetchSource_ = nullptr;
    docs_ = loader.release();
    numberScenes();

    // Templates are built when first asked for (templateBuilt): every file is checked now,
    // but a run builds only the templates its scenes use.
    return errors_.empty();
}

// Two passes over the documents. The first checks names and given numbers: the earlier scene keeps
// them, the later one is reported and marked not ok. The second numbers the others and lists the
// scenes that are ok, which are the ones findScene() and registerScenes() see.
void ContentLibrary::numberScenes() {
    std::map<int, std::string> taken;
    std::map<std::string, std::string> names;
    for (auto& entry : docs_) {
        const std::string& path = entry.first;
        ContentDocument* doc = entry.second.get();
        if (doc->kind != ContentDocument::Kind::Scene)
            continue;
        auto clash = [&](const std::string& pointer, const std::string& message) {
            errors_.add({path, pointer, "", "", message});
            doc->ok = false;
        };
        if (auto it = names.find(doc->sceneName); it != names.end())
            clash("", "the scene name '" + doc->sceneName + "' is also the name of " + it->second +
                          "; scene file names must differ");
        else
            names[doc->sceneName] = path;
        if (doc->sceneNumber >= 0) {
            if (auto it = taken.find(doc->sceneNumber); it != taken.end())
                clash("/number", "scene number " + std::to_string(doc->sceneNumber) +
                                     " is also the number of " + it->second);
            else
                taken[doc->sceneNumber] = path;
        }
    }
    int next = kFirstUnnumberedScene;
    for (auto& [path, doc] : docs_) {
        if (doc->kind != ContentDocument::Kind::Scene)
            continue;
        if (doc->sceneNumber < 0)
            doc->sceneNumber = next++;
        if (doc->ok)
            scenes_.push_back({doc->sceneNumber, doc->sceneName, path});
    }
    std::sort(scenes_.begin(), scenes_.end(), [](auto& a, auto& b) { return a.number < b.number; });
}

// Returns null for a path that is unknown, failed its checks or names a scene. A template found in
// the map may still lack some references if it is asked for while they are being set.
const ContentLibrary::Built* ContentLibrary::templateBuilt(std::string_view path) const {
    if (auto it = builtTemplates_.find(path); it != builtTemplates_.end())
        return &it->second;
    auto doc = docs_.find(std::string(path));
    if (doc == docs_.end() || !doc->second->ok ||
        doc->second->kind != ContentDocument::Kind::Template)
        return nullptr;
    // In the map before its references are set: a template that refers back to this one
    // (a weapon to its bullet, the bullet to the weapon) finds it already made.
    auto made = builtTemplates_.emplace(doc->first, create(*doc->second, *templates_, nullptr));
    // This can build other templates and insert them while `made` is in use, so the map must keep
    // its iterators and entries valid across insertions.
    assignReferences(*doc->second, made.first->second);
    return &made.first->second;
}

SceneObject* ContentLibrary::findTemplate(std::string_view path) const {
    const Built* built = templateBuilt(path);
    // Node 0 is the root, as parents come before children and a template has one root.
    return !built || built->objects.empty() ? nullptr : built->objects[0];
}

// Knows only templates built so far, and only by their root object.
const std::string* ContentLibrary::templatePathOf(const SceneObject& root) const {
    for (auto& [path, built] : builtTemplates_)
        if (!built.objects.empty() && built.objects[0] == &root)
            return &path;
    return nullptr;
}

const ContentDocument* ContentLibrary::document(std::string_view path) const {
    auto it = docs_.find(std::string(path));
    return it == docs_.end() ? nullptr : it->second.get();
}

const ContentLibrary::SceneEntry* ContentLibrary::findScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.name == name)
            return &s;
    return nullptr;
}

bool ContentLibrary::buildScene(std::string_view name, Scene& scene) const {
    const SceneEntry* entry = findScene(name);
    if (!entry)
        return false;
    build(*docs_.at(entry->path), scene);
    return true;
}

void ContentLibrary::registerScenes(Engine& engine) const {
    for (auto& s : scenes_) {
        const ContentDocument* doc = docs_.at(s.path).get();
        // The callback keeps this library and the document's address: the library must outlive it,
        // and after another load() the scenes have to be registered again.
        engine.registerScene(s.number, s.name, [this, doc](Engine& e) { build(*doc, e.scene()); });
    }
}

std::vector<SceneObject*> ContentLibrary::build(const ContentDocument& doc, Scene& scene,
                                                SceneObject* parent) const {
    scene.beginBatch();
    Built built = create(doc, scene, parent);
    assignReferences(doc, built);
    // Closed only now, so the end of the batch finds the references set.
    scene.endBatch();
    std::vector<SceneObject*> tops;
    for (int r : doc.roots)
        tops.push_back(built.objects[r]);
    return tops;
}

// Keeps the document's numbering: objects[i] is node i and components[i][k] its component k, which
// is how assignReferences() finds them. Parents come before children, so built.objects[n.parent]
// is already filled; a top node goes under `parent`, which may be null.
ContentLibrary::Built ContentLibrary::create(const ContentDocument& doc, Scene& scene,
                                             SceneObject* parent) const {
    Built built;
    built.objects.resize(doc.nodes.size());
    built.components.resize(doc.nodes.size());
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
        const ContentNode& n = doc.nodes[i];
        SceneObject& obj =
            scene.createObject(n.name, n.parent >= 0 ? built.objects[n.parent] : parent);
        obj.setTag(n.tag);
        obj.setLayer(n.layer);
        obj.transform().setLocalPosition(n.position);
        obj.transform().setLocalRotation(n.rotation);
        obj.transform().setLocalScale(n.scale);
        if (!n.active)
            obj.setActive(false);
        built.objects[i] = &obj;
        auto& comps = built.components[i];
        comps.reserve(n.components().size());
        for (const ContentComponent& c : n.components()) {
            // Fields and the enabled flag are set before attach(), which therefore gets a
            // component complete but for its references.
            std::unique_ptr<Component> made = c.type->create();
            for (const ContentField& f : c.fields) {
                void* p = f.info->in(*made);
                if (f.info->value.kind == FieldKind::Array) {
                    f.info->arrayResize(p, f.value.items.size());
                    for (std::size_t k = 0; k < f.value.items.size(); ++k)
                        writePlain(f.info->element, f.info->arrayAt(p, k), f.value.items[k],
                                   options_.clips);
                } else {
                    writePlain(f.info->value, p, f.value, options_.clips);
                }
            }
            if (!c.enabled)
                made->setEnabled(false);
            comps.push_back(&obj.attach(std::move(made)));
        }
    }
    return built;
}

void ContentLibrary::assignReferences(const ContentDocument& doc, const Built& built) const {
    auto target = [&](const ContentNode& in, const FieldValueInfo& info,
                      const ContentRef& ref) -> Object* {
        const Built* from = &built;
        // Shared components keep their own file's numbers: in an instance whose root is node 5, a
        // reference to node 2 means node 7.
        int node = in.localNode(ref), comp = ref.component;
        if (ref.kind == ContentRef::Kind::None)
            return nullptr;
        if (ref.kind == ContentRef::Kind::Template) {
            from = templateBuilt(ref.templatePath);
            if (!from || from->objects.empty())
                return nullptr;
            node = 0;
            comp = -1;
            // The first match in the root's order wins, by exact type if the reference names one.
            if (info.kind == FieldKind::ComponentRef) {
                const auto& comps = from->components[0];
                for (std::size_t k = 0; k < comps.size() && comp < 0; ++k)
                    if (ref.componentType ? comps[k]->componentType() == ref.componentType
                                          : info.accepts(comps[k]))
                        comp = static_cast<int>(k);
                if (comp < 0)
                    return nullptr;
            }
        }
        if (comp < 0)
            return from->objects[node];
        return from->components[node][comp];
    };
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
        const ContentNode& n = doc.nodes[i];
        const auto& comps = n.components();
        for (std::size_t c = 0; c < comps.size(); ++c) {
            Component* made = built.components[i][c];
            for (const ContentField& f : comps[c].fields) {
                void* p = f.info->in(*made);
                if (f.info->value.asHandle) {
                    f.info->value.asHandle(p)->reset(target(n, f.info->value, f.value.ref));
                } else if (f.info->value.kind == FieldKind::Array && f.info->element.asHandle) {
                    // create() gave the array one element per item, so the indexes match.
                    for (std::size_t k = 0; k < f.value.items.size(); ++k)
                        f.info->element.asHandle(f.info->arrayAt(p, k))
                            ->reset(target(n, f.info->element, f.value.items[k].ref));
                }
            }
        }
    }
}

} // namespace engine
