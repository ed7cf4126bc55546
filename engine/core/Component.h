// Base class of every behaviour attached to a scene object. A component runs its step and
// frame callbacks only while it is enabled and its object is active in the hierarchy.
#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

class SceneObject;
class Scene;
class Engine;
class ComponentType;
struct Time;
class Random;
// Defined by the physics layer; the core only passes them on.
struct Contact;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    Time& time() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy (and not destroyed).
    bool isActiveAndEnabled() const;
    bool created() const { return created_; }
    bool started() const { return started_; }
    // Its enable callback was delivered and its disable callback not yet: it takes part in
    // the frame.
    bool running() const { return running_; }
    // The order in which components joined the scene: document order within a scene load
    // or an instantiation.
    std::uint64_t attachOrder() const { return attachOrder_; }

    // Set by the registry when the component is made through it (content, instantiation).
    const ComponentType* componentType() const { return type_; }

    // Scheduled calls in game time. They keep firing while the component is disabled or its
    // object inactive, and stop when it is destroyed. `name` identifies the call for
    // cancelInvoke/isInvoking, as the game schedules its methods by name.
    void invoke(std::string_view name, float delay, std::function<void()> fn);
    void invokeRepeating(std::string_view name, float delay, float period,
                         std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

    // Lifecycle callbacks. The engine probes each one once: the base versions tell it that
    // the component does not override them, and it stops calling them.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() { wants_ &= ~kWantsPhysicsStep; }
    virtual void onFrame() { wants_ &= ~kWantsFrame; }
    virtual void onAfterFrame() { wants_ &= ~kWantsAfterFrame; }
    // Contact and trigger callbacks reach a component even while it is disabled.
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onDestroyed() {}

    // For engine components: the object became active or inactive in the hierarchy
    // (called whatever the component's own enabled flag, after creation).
    virtual void onActiveInHierarchyChanged(bool /*active*/) {}
    // For engine components: the object's layer changed.
    virtual void onLayerChanged() {}
    // For engine components: the component is being destroyed, whether or not it was ever
    // created (a body made early for a joint must still leave the world).
    virtual void onReleased() {}
    // For engine components: the component starts running (just before its enable callback)
    // or stops (just before its disable callback, and so before it is destroyed). Systems
    // keep their own lists of what takes part with it instead of scanning the scene.
    virtual void onRunningChanged(bool /*running*/) {}
    // For engine components: the component has joined its object, with the fields content
    // or a copy wrote into it, whether or not the object is active. What a component sizes
    // from its fields (a pool) is made here, before play needs it.
    virtual void onAttached() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class ComponentRegistry;
    friend class ComponentType;

    static constexpr std::uint8_t kWantsPhysicsStep = 1, kWantsFrame = 2, kWantsAfterFrame = 4;

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool running_ = false; // enable callback delivered, disable not yet
    std::uint8_t wants_ = kWantsPhysicsStep | kWantsFrame | kWantsAfterFrame;
    std::uint8_t listed_ = 0; // which of the scene's callback lists hold it (same bits)
    std::uint64_t attachOrder_ = 0;
};

} // namespace engine
