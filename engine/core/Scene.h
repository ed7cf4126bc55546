// The live scene: every object, the lookups by name, tag and type, the lifecycle
// callbacks, instantiation, destruction and the scheduled calls.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;

// dynamic_cast<T*> remembered by the component's dynamic type, for one scan of a scene: a
// scene holds thousands of components of a few dozen types, and each cast that fails walks
// the class tree comparing type names. A type it has no room for is cast every time.
template <class T> class CastByType {
public:
    T* operator()(Component& c) {
        if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(&c); // an interface beside Component: no shortcut
        } else {
            const std::type_info* type = &typeid(c);
            std::size_t k = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
            for (std::size_t probe = 0; probe < kSlots; ++probe, k = (k + 1) % kSlots) {
                if (seen_[k].type == type)
                    return seen_[k].is ? static_cast<T*>(&c) : nullptr;
                if (!seen_[k].type)
                    break;
            }
            T* t = dynamic_cast<T*>(&c);
            if (!seen_[k].type)
                seen_[k] = {type, t != nullptr};
            return t;
        }
    }

private:
    static constexpr std::size_t kSlots = 128;
    struct Seen {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    Seen seen_[kSlots];
};

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // Creates an object (active, at the origin). Under a parent when one is given.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);

    // Lookups skip objects marked for destruction.
    // First active object with this name, in creation order (a renamed object counts from
    // its rename).
    SceneObject* find(std::string_view name) const;
    // Also inactive objects.
    SceneObject* findIncludingInactive(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        CastByType<T> cast;
        for (Component* c : components_)
            if (c && usable(*c, includeInactive))
                if (auto* t = cast(*c))
                    return t;
        return nullptr;
    }
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        CastByType<T> cast;
        for (Component* c : components_)
            if (c && usable(*c, includeInactive))
                if (auto* t = cast(*c))
                    out.push_back(t);
    }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t objectCount() const { return liveObjects_; }

    // Copies a subtree (a template or a scene object) into the scene. References inside
    // the copy that pointed into the original point at the copies. The copy is a root,
    // or a child of `parent`.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, float rotation,
                             SceneObject* parent = nullptr);

    // Marks for destruction: out of every lookup at once, freed at the end of the frame.
    void destroy(SceneObject& obj);
    void destroy(Component& c);
    // Destroys after a delay in game time.
    void destroy(SceneObject& obj, float delay);
    // Keeps a root object (and its subtree) through scene loads.
    void dontDestroyOnLoad(SceneObject& obj);

    // While a batch is open, newly created objects get no callbacks; closing it runs every
    // creation and enabling of the batch in document order, before any start.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return batchDepth_ > 0; }

    // A dormant scene holds templates: its objects never get callbacks and never run.
    void setDormant(bool dormant) { dormant_ = dormant; }
    bool dormant() const { return dormant_; }

    // Frame loop entry points (called by Engine).
    void flushStarts();
    void dispatchPhysicsStep();
    void dispatchFrame();
    void dispatchAfterFrame();
    void runScheduledCalls(double now);
    void freeDestroyed();
    // Destroys every object that does not survive loads, and frees them.
    void clearForLoad();
    // Destroys and frees everything (shutdown).
    void clearAll();

    // Scheduling, used by Component::invoke.
    void schedule(Component& owner, std::string_view name, double due, double period, bool repeat,
                  std::function<void()> fn);
    void cancelScheduled(const Component& owner, std::string_view name, bool all);
    bool isScheduled(const Component& owner, std::string_view name) const;
    std::size_t scheduledCount() const { return scheduled_.size(); }

    // Internal notifications from SceneObject and Component.
    void onObjectRenamed(SceneObject& obj, const std::string& oldName);
    void onObjectRetagged(SceneObject& obj, const std::string& oldTag);
    void onComponentAttached(Component& c);
    void onHierarchyActivation(SceneObject& top, bool wasActive);
    void onRootChanged(SceneObject& obj, SceneObject* oldParent);
    void enableChanged(Component& c);

private:
    static bool usable(const Component& c, bool includeInactive) {
        return c.alive() && (includeInactive || c.object().activeInHierarchy());
    }
    void activateSubtree(SceneObject& obj);
    void deactivateSubtree(SceneObject& obj, bool top);
    void runCreation(Component& c);
    void runEnable(Component& c);
    void runDisable(Component& c);
    void runStart(Component& c);
    void markDestroyed(SceneObject& obj);
    void markDestroyed(Component& c);
    void index(SceneObject& obj);
    void unindex(SceneObject& obj);
    SceneObject& instantiateImpl(const SceneObject& original, SceneObject* parent,
                                 const Vec3* position, float rotation);
    SceneObject& cloneTree(const SceneObject& src, SceneObject* parent,
                           std::unordered_map<const Object*, Object*>& map,
                           std::vector<std::pair<const Component*, Component*>>& comps);
    template <class F> void dispatch(std::vector<Component*>& list, std::uint8_t flag, F&& call);
    void listRunning(Component& c);
    void insertListed(std::vector<Component*>& list, Component& c);

    struct Scheduled {
        HandleBase owner; // a component, or an object for delayed destruction
        std::string name;
        bool cancelled = false;
        double due = 0;
        double period = 0;
        bool repeat = false;
        std::uint64_t seq = 0;
        std::function<void()> fn;
    };

    Engine& engine_;
    std::vector<std::unique_ptr<SceneObject>> objects_; // creation order; null once freed
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_; // creation order; null once destroyed
    // The running components that override each callback (and, until the next pass prunes
    // them, those that stopped), in attach order, so a pass costs what takes part.
    std::vector<Component*> physicsList_, frameList_, afterFrameList_;
    // The pass under way: components listed during it are called in it only if they were
    // attached before it began and come after the one being called, as if they had been
    // listed all along.
    struct Pass {
        std::vector<Component*>* list = nullptr;
        std::size_t at = 0, end = 0;
        std::uint64_t attachedBefore = 0;
    };
    Pass pass_;
    std::uint64_t nextAttachOrder_ = 1;
    std::vector<Handle<Component>> startQueue_;
    std::vector<SceneObject*> batch_;
    Scheduled* takeScheduled();

    static constexpr std::size_t kScheduledPool = 128;
    std::vector<std::unique_ptr<Scheduled>> scheduled_;
    std::vector<std::unique_ptr<Scheduled>> spareScheduled_;
    std::uint64_t scheduleSeq_ = 0;
    bool freeingNeeded_ = false;
    int batchDepth_ = 0;
    bool dormant_ = false;
    std::size_t liveObjects_ = 0;

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Index =
        std::unordered_map<std::string, std::vector<SceneObject*>, StringHash, std::equal_to<>>;
    Index byName_, byTag_;
};

} // namespace engine
