/*
 * Owns a tree of objects and drives their components through creation, enabling, start, per-step
 * calls and destruction. An attached or activated component is created, enabled, put on the lists
 * its callbacks need and queued for its start; each dispatch flushes that queue before it walks
 * its list. Inside a batch these callbacks wait for the outermost endBatch, which is how
 * instantiation finishes a copy before its code runs. Destruction only marks: objects leave the
 * indexes and the tree at once, while their memory stays until freeDestroyed.
 */
#include "engine/core/Scene.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine) {
    physicsList_.reserve(1024);
    frameList_.reserve(1024);
    afterFrameList_.reserve(1024);
    startQueue_.reserve(256);
    scheduled_.reserve(kScheduledPool);
    spareScheduled_.reserve(kScheduledPool);
    // Made now, so that the first fights' calls (a hitbox's reset, a stun's end, the AI's
    // attacks) find their entries ready instead of allocating them in play.
    for (std::size_t i = 0; i < kScheduledPool; ++i)
        spareScheduled_.push_back(std::make_unique<Scheduled>());
}

Scene::~Scene() {
    clearAll();
}

// A parent that belongs to another scene or is already destroyed is ignored, and the object
// becomes a root. The returned reference stays good as objects_ grows, since the vector moves the
// owning pointers and not the objects.
SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& obj = *owned;
    objects_.push_back(std::move(owned));
    ++liveObjects_;
    if (parent && &parent->scene() == this && !parent->destroyed()) {
        obj.parent_ = parent;
        parent->children_.push_back(&obj);
    } else {
        roots_.push_back(&obj);
    }
    obj.refreshActiveInHierarchy(obj.parent_ ? obj.parent_->activeInHierarchy_ : true);
    index(obj);
    if (batchDepth_ > 0) {
        obj.pendingBatch_ = true;
        batch_.push_back(&obj);
    }
    return obj;
}

// ---- lookups

SceneObject* Scene::find(std::string_view name) const {
    auto it = byName_.find(name);
    if (it == byName_.end())
        return nullptr;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_)
            return o;
    return nullptr;
}

SceneObject* Scene::findIncludingInactive(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end())
        return nullptr;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_)
            return o;
    return nullptr;
}

// Appends to out without clearing it, so a caller that reuses the vector must empty it first.
void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end())
        return;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_)
            out.push_back(o);
}

namespace {
// A new tag gets room for several objects at once, so that retagging in play (a weapon
// taken, dropped, turned to ground) rarely grows its list.
constexpr std::size_t kBucketRoom = 16;
void addToTag(std::vector<SceneObject*>& bucket, SceneObject* o) {
    if (bucket.capacity() == 0)
        bucket.reserve(kBucketRoom);
    bucket.push_back(o);
}
} // namespace

void Scene::index(SceneObject& obj) {
    byName_[obj.name_].push_back(&obj);
    addToTag(byTag_[obj.tag_], &obj);
    obj.indexed_ = true;
}

namespace {
// Keeps the order of the rest, unlike a swap with the last element: find and findWithTag return
// the first active entry, so order decides their result. An absent object is ignored.
void eraseFrom(std::vector<SceneObject*>& v, SceneObject* o) {
    auto it = std::find(v.begin(), v.end(), o);
    if (it != v.end())
        v.erase(it);
}
} // namespace

void Scene::unindex(SceneObject& obj) {
    if (!obj.indexed_)
        return;
    if (auto it = byName_.find(obj.name_); it != byName_.end())
        eraseFrom(it->second, &obj);
    if (auto it = byTag_.find(obj.tag_); it != byTag_.end())
        eraseFrom(it->second, &obj);
    obj.indexed_ = false;
}

// The object's name has already changed here, so the old list can be found only through oldName.
// An unindexed object, such as a destroyed one, must not be filed again.
void Scene::onObjectRenamed(SceneObject& obj, const std::string& oldName) {
    if (!obj.indexed_)
        return;
    if (auto it = byName_.find(oldName); it != byName_.end())
        eraseFrom(it->second, &obj);
    byName_[obj.name_].push_back(&obj);
}

void Scene::onObjectRetagged(SceneObject& obj, const std::string& oldTag) {
    if (!obj.indexed_)
        return;
    if (auto it = byTag_.find(oldTag); it != byTag_.end())
        eraseFrom(it->second, &obj);
    addToTag(byTag_[obj.tag_], &obj);
}

void Scene::onRootChanged(SceneObject& obj, SceneObject* oldParent) {
    if (!oldParent)
        eraseFrom(roots_, &obj);
    if (!obj.parent_)
        roots_.push_back(&obj);
}

// ---- lifecycle

void Scene::onComponentAttached(Component& c) {
    if (!c.type_)
        c.type_ = ComponentRegistry::global().typeOf(c);
    c.attachOrder_ = nextAttachOrder_++;
    components_.push_back(&c);
    SceneObject& obj = c.object();
    if (obj.destroyed_) {
        // Added to an object already on its way out: it goes with it, unrun.
        c.markDead();
        freeingNeeded_ = true;
        return;
    }
    // Creation is put off here: endBatch does it for a pending object, activateSubtree for an
    // inactive one on its first activation. While the scene is dormant, neither does.
    if (dormant_ || obj.pendingBatch_ || !obj.activeInHierarchy_)
        return;
    runCreation(c);
    if (c.alive() && c.enabled_ && obj.activeInHierarchy_)
        runEnable(c);
}

void Scene::runCreation(Component& c) {
    // Set before the call, so that an activation caused by onCreate itself does not create the
    // component a second time.
    c.created_ = true;
    c.onCreate();
}

// running_ is set first, so if onEnable switches the component off, enableChanged sees it running
// and pairs it with a disable. It is then still queued below, and flushStarts passes over it
// because it no longer runs.
void Scene::runEnable(Component& c) {
    c.running_ = true;
    listRunning(c);
    c.onRunningChanged(true);
    c.onEnable();
    if (!c.started_ && c.alive())
        startQueue_.push_back(Handle<Component>(&c));
}

void Scene::runDisable(Component& c) {
    c.running_ = false; // its list entries go at the next pass
    c.onRunningChanged(false);
    c.onDisable();
}

void Scene::runStart(Component& c) {
    // Set before the call: should onStart switch the component off and on again, runEnable then
    // finds it started and does not queue it anew.
    c.started_ = true;
    c.onStart();
}

void Scene::enableChanged(Component& c) {
    SceneObject& obj = c.object();
    if (dormant_ || obj.pendingBatch_ || obj.destroyed_ || !c.alive())
        return;
    if (c.enabled_) {
        if (!c.running_ && c.created_ && obj.activeInHierarchy_)
            runEnable(c);
    } else if (c.running_) {
        runDisable(c);
    }
}

void Scene::onHierarchyActivation(SceneObject& top, bool wasActive) {
    if (dormant_ || top.pendingBatch_)
        return;
    if (wasActive)
        deactivateSubtree(top, true);
    else
        activateSubtree(top);
}

void Scene::activateSubtree(SceneObject& obj) {
    if (!obj.activeInHierarchy_ || obj.destroyed_)
        return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (!c.alive())
            continue;
        // A first activation creates the component and sends no change notice; later ones send the
        // notice instead.
        if (!c.created_)
            runCreation(c);
        else
            c.onActiveInHierarchyChanged(true);
        if (c.alive() && c.enabled_ && !c.running_ && obj.activeInHierarchy_)
            runEnable(c);
        if (obj.destroyed_ || !obj.activeInHierarchy_)
            return;
    }
    for (std::size_t i = 0; i < obj.children_.size(); ++i)
        activateSubtree(*obj.children_[i]);
}

void Scene::deactivateSubtree(SceneObject& obj, bool top) {
    // Below the object that switched off, only objects whose own flag is set were active.
    if ((!top && !obj.activeSelf_) || obj.destroyed_)
        return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (!c.alive())
            continue;
        if (c.running_)
            runDisable(c);
        if (c.created_)
            c.onActiveInHierarchyChanged(false);
    }
    for (std::size_t i = 0; i < obj.children_.size(); ++i)
        deactivateSubtree(*obj.children_[i], false);
}

void Scene::beginBatch() {
    ++batchDepth_;
}

void Scene::endBatch() {
    assert(batchDepth_ > 0);
    // With nested batches the inner close only counts down: at depth 2 it leaves 1 and returns,
    // and the outer one handles the objects of both.
    if (--batchDepth_ > 0)
        return;
    // Callbacks may instantiate more objects (with their own batch), so work on a copy.
    std::vector<SceneObject*> batch;
    batch.swap(batch_);
    // The flags of the whole batch are cleared before any callback, so that one object's onCreate
    // can activate a later object at once. The loop below then finds created_ and running_ set and
    // does not repeat the calls.
    for (SceneObject* o : batch)
        o->pendingBatch_ = false;
    if (dormant_)
        return;
    // Creation and enabling of the whole batch, in document order, before any start.
    for (SceneObject* o : batch) {
        if (o->destroyed_ || !o->activeInHierarchy_)
            continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.alive())
                continue;
            if (!c.created_)
                runCreation(c);
            if (c.alive() && c.enabled_ && !c.running_ && o->activeInHierarchy_)
                runEnable(c);
            if (o->destroyed_ || !o->activeInHierarchy_)
                break;
        }
    }
}

void Scene::flushStarts() {
    // Walked by index with the size read anew, because onStart may enable further components,
    // which join the queue and start in the same flush. A component enabled twice before its start
    // has two entries; the second finds started_ set.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (c && c->running_ && !c->started_)
            runStart(*c);
    }
    startQueue_.clear();
}

// A component that stopped and runs again before its old entry is pruned still has its listed_
// bit, so it keeps that entry instead of getting a second and being called twice a pass.
void Scene::listRunning(Component& c) {
    if ((c.wants_ & Component::kWantsPhysicsStep) && !(c.listed_ & Component::kWantsPhysicsStep))
        insertListed(physicsList_, c);
    if ((c.wants_ & Component::kWantsFrame) && !(c.listed_ & Component::kWantsFrame))
        insertListed(frameList_, c);
    if ((c.wants_ & Component::kWantsAfterFrame) && !(c.listed_ & Component::kWantsAfterFrame))
        insertListed(afterFrameList_, c);
}

void Scene::insertListed(std::vector<Component*>& list, Component& c) {
    c.listed_ |= &list == &physicsList_ ? Component::kWantsPhysicsStep
                 : &list == &frameList_ ? Component::kWantsFrame
                                        : Component::kWantsAfterFrame;
    // Newly attached components are the latest: most insertions are appends.
    auto at = list.end();
    if (!list.empty() && list.back()->attachOrder_ > c.attachOrder_)
        at = std::upper_bound(
            list.begin(), list.end(), c.attachOrder_,
            [](std::uint64_t order, const Component* e) { return order < e->attachOrder_; });
    std::size_t index = static_cast<std::size_t>(at - list.begin());
    list.insert(at, &c);
    if (pass_.list != &list)
        return;
    // For example, with attach orders 1, 5, 9 and the 5 being called (at = 1, end = 3), listing
    // order 3 makes at 2 and end 4, so the 5 stays current. Listing order 7 instead moves just end
    // to 4, and the 7 is called in this pass.
    if (index <= pass_.at) {
        ++pass_.at; // before the one being called: it waits for the next pass
        ++pass_.end;
    } else if (c.attachOrder_ < pass_.attachedBefore) {
        ++pass_.end; // still ahead in this pass
    }
}

template <class F>
void Scene::dispatch(std::vector<Component*>& list, std::uint8_t flag, F&& call) {
    bool dirty = false;
    // Components attached during the pass wait for the next one.
    pass_ = {&list, 0, list.size(), nextAttachOrder_};
    // The list is read by position each time, since a callback may insert into it and move its
    // storage; insertListed keeps at and end in step. Stopped entries are only noted here, as
    // erasing them now would shift the rest under the loop.
    for (; pass_.at < pass_.end; ++pass_.at) {
        Component* c = list[pass_.at];
        if (!c->alive() || !(c->wants_ & flag) || !c->running_) {
            dirty = true;
            continue;
        }
        // Enabled since the last flush: it stays listed, and gets its first call after a later
        // flush has started it.
        if (!c->started_)
            continue;
        call(*c);
        if (!(c->wants_ & flag))
            dirty = true;
    }
    // Cleared first, so that later insertions no longer count against this pass. The pruning tests
    // the state again: a component that was skipped while off but runs again by now keeps its
    // entry.
    pass_ = {};
    if (dirty)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [flag](Component* c) {
                                      if (c->alive() && (c->wants_ & flag) && c->running_)
                                          return false;
                                      c->listed_ &= static_cast<std::uint8_t>(~flag);
                                      return true;
                                  }),
                   list.end());
}

void Scene::dispatchPhysicsStep() {
    flushStarts();
    dispatch(physicsList_, Component::kWantsPhysicsStep, [](Component& c) { c.onPhysicsStep(); });
}

void Scene::dispatchFrame() {
    flushStarts();
    dispatch(frameList_, Component::kWantsFrame, [](Component& c) { c.onFrame(); });
}

void Scene::dispatchAfterFrame() {
    flushStarts();
    dispatch(afterFrameList_, Component::kWantsAfterFrame, [](Component& c) { c.onAfterFrame(); });
}

// ---- scheduled calls

void Scene::schedule(Component& owner, std::string_view name, double due, double period,
                     bool repeat, std::function<void()> fn) {
    if (!owner.alive())
        return;
    Scheduled* s = takeScheduled();
    s->owner.reset(&owner);
    s->name = std::string(name);
    s->due = due;
    s->period = period;
    s->repeat = repeat;
    s->seq = scheduleSeq_++;
    s->fn = std::move(fn);
}

Scene::Scheduled* Scene::takeScheduled() {
    // Spent entries are kept and reused, so scheduling in steady play does not allocate.
    std::unique_ptr<Scheduled> s;
    if (spareScheduled_.empty()) {
        s = std::make_unique<Scheduled>();
    } else {
        s = std::move(spareScheduled_.back());
        spareScheduled_.pop_back();
    }
    // Only these three are reset, so the caller must set owner, name, due, seq and fn; the delayed
    // destroy relies on repeat being false here.
    s->cancelled = false;
    s->repeat = false;
    s->period = 0;
    scheduled_.push_back(std::move(s));
    return scheduled_.back().get();
}

// Marks the entry and leaves it in place, since the caller may be the very call that is running,
// whose function must outlive it; runScheduledCalls removes it in its sweep. With all set, name is
// ignored.
void Scene::cancelScheduled(const Component& owner, std::string_view name, bool all) {
    for (auto& s : scheduled_)
        if (s->owner.rawObject() == &owner && (all || s->name == name))
            s->cancelled = true;
}

// A one-shot call is marked cancelled before it runs, so asked from inside that call this gives
// false for it.
bool Scene::isScheduled(const Component& owner, std::string_view name) const {
    for (auto& s : scheduled_)
        if (!s->cancelled && s->owner.rawObject() == &owner && s->name == name)
            return true;
    return false;
}

void Scene::destroy(SceneObject& obj, float delay) {
    if (obj.destroyed_)
        return;
    Scheduled* s = takeScheduled();
    // The entry belongs to the object itself, so a component cancelling its own calls leaves it
    // alone, while an earlier destroy of the object cancels it.
    s->owner.reset(&obj);
    s->name = "destroy";
    s->due = engine_.time().time + delay;
    s->seq = scheduleSeq_++;
    SceneObject* target = &obj;
    s->fn = [this, target] { destroy(*target); };
}

void Scene::runScheduledCalls(double now) {
    // Earliest due first; equal times in the order they were scheduled. A repeating call
    // whose period is not positive fires once per frame.
    for (;;) {
        // The search starts over after each call, because a call may add, cancel or reschedule
        // entries. One scheduled during the loop and already due runs in this same pass.
        Scheduled* next = nullptr;
        for (auto& s : scheduled_) {
            // A microsecond of slack, so that 25 steps of 0.02 s reach a call due at 0.5 s.
            if (s->cancelled || s->due > now + 1e-6)
                continue;
            if (!s->owner.rawObject()) {
                s->cancelled = true;
                continue;
            }
            if (!next || s->due < next->due || (s->due == next->due && s->seq < next->seq))
                next = s.get();
        }
        if (!next)
            break;
        // The new due time counts from the old one, not from now, so a late frame catches up: due
        // 0.5 with period 0.2 at now = 1.0 fires for 0.5, 0.7 and 0.9, then waits for 1.1.
        if (next->repeat) {
            // Past the slack above, so that a period of 0 waits for the next frame.
            next->due = next->period > 0 ? next->due + next->period : now + 2e-6;
        } else {
            next->cancelled = true;
        }
        // The entry stays allocated until the sweep below, so the call may schedule or
        // cancel freely.
        next->fn();
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
        if (scheduled_[i]->cancelled) {
            scheduled_[i]->fn = nullptr; // lets go of what the call captured
            scheduled_[i]->owner.reset();
            spareScheduled_.push_back(std::move(scheduled_[i]));
        } else {
            scheduled_[kept++] = std::move(scheduled_[i]);
        }
    }
    scheduled_.resize(kept);
}

// ---- destruction

void Scene::destroy(SceneObject& obj) {
    if (obj.destroyed_ || &obj.scene() != this)
        return;
    SceneObject* parent = obj.parent_;
    if (parent)
        parent->children_.erase(
            std::find(parent->children_.begin(), parent->children_.end(), &obj));
    else
        eraseFrom(roots_, &obj);
    markDestroyed(obj);
    freeingNeeded_ = true;
}

void Scene::destroy(Component& c) {
    if (!c.alive())
        return;
    markDestroyed(c);
    freeingNeeded_ = true;
}

// onDisable runs before the cancelling, so calls it schedules are cancelled too. onDestroyed
// answers onCreate and is left out if that did not run, whereas onReleased comes in either case.
void Scene::markDestroyed(Component& c) {
    if (c.running_)
        runDisable(c);
    cancelScheduled(c, {}, true);
    if (c.created_ && !dormant_)
        c.onDestroyed();
    c.onReleased();
    c.markDead();
}

void Scene::markDestroyed(SceneObject& obj) {
    // Flag and unindexing come before the callbacks: a second destroy of the object returns at
    // once, a component added meanwhile is marked dead on arrival, and lookups by name or tag no
    // longer find it.
    obj.destroyed_ = true;
    unindex(obj);
    --liveObjects_;
    for (std::size_t i = 0; i < obj.components_.size(); ++i)
        if (obj.components_[i]->alive())
            markDestroyed(*obj.components_[i]);
    for (auto& s : scheduled_)
        if (s->owner.rawObject() == &obj)
            s->cancelled = true;
    obj.markDead();
    for (std::size_t i = 0; i < obj.children_.size(); ++i)
        markDestroyed(*obj.children_[i]);
}

void Scene::freeDestroyed() {
    if (!freeingNeeded_)
        return;
    freeingNeeded_ = false;
    auto dead = [](Component* c) { return !c->alive(); };
    // The plain pointers go first, while the components they lead to still exist: the test reads
    // each component, and the erasures from the objects below free them.
    for (auto* list : {&physicsList_, &frameList_, &afterFrameList_, &components_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    std::erase_if(startQueue_, [](const Handle<Component>& h) { return !h; });
    for (auto& o : objects_) {
        if (!o || o->destroyed_)
            continue;
        std::erase_if(o->components_,
                      [](const std::unique_ptr<Component>& c) { return !c->alive(); });
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
}

void Scene::dontDestroyOnLoad(SceneObject& obj) {
    // clearForLoad reads the flag on roots alone, so it goes on the root: naming a child keeps its
    // whole tree.
    obj.root().survivesLoad_ = true;
}

void Scene::clearForLoad() {
    // Collected first, because destroy erases from roots_ and would upset a loop over it.
    std::vector<SceneObject*> doomed;
    for (SceneObject* r : roots_)
        if (!r->survivesLoad_)
            doomed.push_back(r);
    for (SceneObject* r : doomed)
        destroy(*r);
    freeDestroyed();
}

void Scene::clearAll() {
    std::vector<SceneObject*> doomed = roots_;
    for (SceneObject* r : doomed)
        destroy(*r);
    freeDestroyed();
    scheduled_.clear();
}

// ---- instantiation

SceneObject& Scene::cloneTree(const SceneObject& src, SceneObject* parent,
                              std::unordered_map<const Object*, Object*>& map,
                              std::vector<std::pair<const Component*, Component*>>& comps) {
    SceneObject& dst = createObject(src.name_, parent);
    dst.setTag(src.tag_);
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    dst.refreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    dst.transform_.localPosition_ = src.transform_.localPosition_;
    dst.transform_.localRotation_ = src.transform_.localRotation_;
    dst.transform_.localScale_ = src.transform_.localScale_;
    map[&src] = &dst;
    auto& registry = ComponentRegistry::global();
    for (auto& c : src.components_) {
        if (!c->alive())
            continue;
        const ComponentType* type = registry.typeOf(*c);
        assert(type && "instantiate: component type is not registered");
        if (!type)
            continue;
        auto copy = type->create();
        type->copyFields(*copy, *c);
        copy->enabled_ = c->enabled_;
        Component& added = dst.attach(std::move(copy));
        map[c.get()] = &added;
        comps.emplace_back(c.get(), &added);
    }
    for (SceneObject* child : src.children_)
        if (!child->destroyed_)
            cloneTree(*child, &dst, map, comps);
    return dst;
}

namespace {
void remap(HandleBase& h, const std::unordered_map<const Object*, Object*>& map) {
    Object* o = h.rawObject();
    if (!o)
        return;
    // A target outside the copied subtree is not in the map, and the handle keeps pointing at it.
    auto it = map.find(o);
    if (it != map.end())
        h.reset(it->second);
}
} // namespace

SceneObject& Scene::instantiate(const SceneObject& original, SceneObject* parent) {
    // Under a parent the copy keeps the original's local pose; as a root, its world pose.
    if (parent)
        return instantiateImpl(original, parent, nullptr, 0);
    Vec3 p = original.transform_.position();
    return instantiateImpl(original, nullptr, &p, original.transform_.rotation());
}

SceneObject& Scene::instantiate(const SceneObject& original, Vec3 position, float rotation,
                                SceneObject* parent) {
    return instantiateImpl(original, parent, &position, rotation);
}

SceneObject& Scene::instantiateImpl(const SceneObject& original, SceneObject* parent,
                                    const Vec3* position, float rotation) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> comps;
    // The batch holds back onCreate and onEnable until the pose is set and the references are
    // redirected, so that the copy's components do not run on a half-made tree.
    beginBatch();
    // A copy placed inside its own original would be copied while it grows: copy it as a
    // root first, then hang it in place.
    const bool insideOriginal = parent && (parent == &original || parent->isDescendantOf(original));
    SceneObject& root = cloneTree(original, insideOriginal ? nullptr : parent, map, comps);
    if (insideOriginal)
        root.setParent(parent, false);
    if (position) { // world values
        root.transform_.setPosition(*position);
        root.transform_.setRotation(rotation);
    }
    // Runs after the whole tree is cloned, because a field may refer to an object or component
    // that is copied later than its holder. Only handles and arrays of handles are redirected.
    for (auto& [src, dst] : comps) {
        const ComponentType* type = dst->type_;
        for (const FieldInfo& f : type->fields()) {
            if (f.value.asHandle) {
                remap(*f.value.asHandle(f.in(*dst)), map);
            } else if (f.value.kind == FieldKind::Array && f.element.asHandle) {
                void* arr = f.in(*dst);
                for (std::size_t i = 0, n = f.arraySize(arr); i < n; ++i)
                    remap(*f.element.asHandle(f.arrayAt(arr, i)), map);
            }
        }
    }
    endBatch();
    return root;
}

} // namespace engine
