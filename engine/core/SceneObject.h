// A node of the scene: name, tag, layer, active flag, transform, components, parent and
// children. Objects are owned by their Scene; code holds them by reference or Handle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class SceneObject;

// Position, rotation (one angle about the screen axis, degrees, never wrapped) and scale,
// local to the parent. World values derive from the parent chain.
class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(float degrees);
    void setLocalScale(Vec3 s);
    // Position and rotation in one write that leaves this object's own transformVersion()
    // where it was: for the physics write-back, which keeps the pose itself and has nothing
    // to learn from it. The descendants' world poses moved, so their versions are bumped.
    void setLocalPoseQuietly(Vec3 p, float degrees);

    Vec3 position() const;
    float rotation() const;
    // Product of the scales along the chain (rotation is ignored, as for a lossy scale).
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setPosition(Vec2 p) { setPosition(Vec3{p, position().z}); }
    void setRotation(float degrees);

    // Sets the local pose without telling anyone the object moved: the physics does not
    // teleport its body, nothing rebuilds. Only for a drawing of another pose (a replay),
    // which puts the real pose back the same way before anything else runs.
    void setLocalPoseUnseen(Vec3 position, float degrees) {
        localPosition_ = position;
        localRotation_ = degrees;
    }

    // World point of a local point, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // Unit vectors of the object's axes in the world.
    Vec2 right() const { return rotate({1, 0}, rotation()); }
    Vec2 up() const { return rotate({0, 1}, rotation()); }

    SceneObject& object() const { return *owner_; }

private:
    friend class SceneObject;
    friend class Scene;
    void changed();
    SceneObject* owner_ = nullptr;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
};

class SceneObject : public Object {
public:
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Marked for destruction: out of every lookup, no callbacks, freed at the end of frame.
    bool destroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // Bumped whenever this object's world transform may have changed (own or an ancestor's
    // write). The physics layer compares it to teleport bodies that were moved by hand.
    std::uint32_t transformVersion() const { return transformVersion_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // Re-parents; keeps the world pose when keepWorld is set. nullptr makes it a root.
    void setParent(SceneObject* parent, bool keepWorld = true);
    bool isDescendantOf(const SceneObject& ancestor) const;
    SceneObject& root();

    Scene& scene() const { return *scene_; }

    // Components.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Takes ownership of a component made elsewhere (the registry, the content loader).
    Component& attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get()))
                    out.push_back(t);
    }
    // This object, then its ancestors.
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>())
                return t;
        return nullptr;
    }
    // This object, then its descendants depth first; inactive objects only if asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (auto* t = getComponent<T>())
            return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        getComponents<T>(out);
        for (auto* ch : children_)
            ch->getComponentsInChildren<T>(out, includeInactive);
    }

    // Calls fn on this object and every descendant, depth first, in document order.
    template <class F> void forEachInHierarchy(F&& fn) {
        fn(*this);
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->forEachInHierarchy(fn);
    }

private:
    friend class Scene;
    friend class Transform;
    explicit SceneObject(Scene& scene, std::string name);

    void bumpTransformVersion();
    void refreshActiveInHierarchy(bool parentActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool survivesLoad_ = false;
    bool indexed_ = false;
    bool pendingBatch_ = false; // created inside an open batch, callbacks not yet run
    Transform transform_;
    std::uint32_t transformVersion_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
