/*
 * Passes a component's requests on to the scene that holds its object, which keeps the scheduled
 * calls. Scene, engine, time and random are all reached through the object, so these accessors and
 * the scheduling methods need an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene& Component::scene() const {
    return object_->scene();
}
Engine& Component::engine() const {
    return object_->scene().engine();
}
Time& Component::time() const {
    return engine().time();
}
Random& Component::random() const {
    return engine().random();
}

void Component::setEnabled(bool on) {
    if (on == enabled_)
        return;
    // Stored before the scene is told, so it sees the new state; with no object yet, only the flag
    // changes.
    enabled_ = on;
    if (object_)
        object_->scene().enableChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return alive() && enabled_ && object_ && object_->activeInHierarchy();
}

void Component::invoke(std::string_view name, float delay, std::function<void()> fn) {
    // The scene gets a due time, not a delay: 2.5 asked at time 10 is due at 12.5.
    scene().schedule(*this, name, time().time + delay, 0, false, std::move(fn));
}

void Component::invokeRepeating(std::string_view name, float delay, float period,
                                std::function<void()> fn) {
    scene().schedule(*this, name, time().time + delay, period, true, std::move(fn));
}

void Component::cancelInvoke(std::string_view name) {
    scene().cancelScheduled(*this, name, false);
}
void Component::cancelInvoke() {
    scene().cancelScheduled(*this, {}, true);
}
bool Component::isInvoking(std::string_view name) const {
    return scene().isScheduled(*this, name);
}

} // namespace engine
