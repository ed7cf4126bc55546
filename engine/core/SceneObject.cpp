/*
 * Keeps a tree of scene objects consistent. Poses are stored relative to the parent, and world
 * values are worked out by walking the parent chain on demand. Ordinary pose writes raise a
 * version counter on the object and its descendants, so that a reader can notice movement by
 * comparing numbers. The active state, by contrast, is cached per object and pushed down the tree
 * when a flag or a parent changes.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// Scales, then rotates, then translates. With scale 2, rotation 180 and position x 5, a point at x
// 1 goes to 2, then -2, then 3.
Vec3 applyLocal(const Transform& t, Vec3 p) {
    Vec3 s = t.localScale();
    Vec2 r = rotate({p.x * s.x, p.y * s.y}, t.localRotation());
    Vec3 lp = t.localPosition();
    return {r.x + lp.x, r.y + lp.y, p.z * s.z + lp.z};
}
// A zero scale has no inverse; returning 0 keeps infinities and NaN out of the pose.
float safeDiv(float a, float b) {
    return b != 0 ? a / b : 0.0f;
}
} // namespace

void Transform::changed() {
    owner_->bumpTransformVersion();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    changed();
}
void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    changed();
}
void Transform::setLocalPoseQuietly(Vec3 p, float degrees) {
    localPosition_ = p;
    localRotation_ = degrees;
    for (auto* c : owner_->children_)
        c->bumpTransformVersion();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    changed();
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const SceneObject* o = owner_; o; o = o->parent())
        p = applyLocal(o->transform(), p);
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    // Undo the chain from the root down to this object.
    const SceneObject* chain[64];
    int n = 0;
    // Fills from this object upwards, so chain[0] is the owner and chain[n - 1] the root.
    for (const SceneObject* o = owner_; o && n < 64; o = o->parent())
        chain[n++] = o;
    // Content refuses deeper trees; code that builds one gets a wrong answer in release.
    assert(n < 64 || !chain[63]->parent());
    Vec3 p = world;
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        // Reverses applyLocal step by step: x 3 under position 5, rotation 180 and scale 2 goes to
        // -2, then 2, then 1.
        p -= t.localPosition();
        Vec2 r = rotate({p.x, p.y}, -t.localRotation());
        Vec3 s = t.localScale();
        p = {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(p.z, s.z)};
    }
    return p;
}

Vec3 Transform::position() const {
    const SceneObject* parent = owner_->parent();
    // The local position is already in the parent's space, so this object's own transform must not
    // be applied to it.
    return parent ? parent->transform().transformPoint(localPosition_) : localPosition_;
}

float Transform::rotation() const {
    float r = 0;
    for (const SceneObject* o = owner_; o; o = o->parent())
        r += o->transform().localRotation_;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const SceneObject* o = owner_; o; o = o->parent()) {
        Vec3 l = o->transform().localScale_;
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

void Transform::setPosition(Vec3 p) {
    const SceneObject* parent = owner_->parent();
    setLocalPosition(parent ? parent->transform().inverseTransformPoint(p) : p);
}

void Transform::setRotation(float degrees) {
    const SceneObject* parent = owner_->parent();
    // Under a parent turned by 30, a world angle of 90 is stored as 60.
    setLocalRotation(parent ? degrees - parent->transform().rotation() : degrees);
}

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    transform_.owner_ = this;
}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string name) {
    if (name == name_)
        return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    scene_->onObjectRenamed(*this, old);
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_)
        return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    scene_->onObjectRetagged(*this, old);
}

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    // Covers builds where the assert is compiled out: 40 becomes 31.
    layer = std::clamp(layer, 0, 31);
    if (layer == layer_)
        return;
    layer_ = layer;
    // Indexing and rereading the size keeps the loop valid if a callback adds a component and the
    // vector reallocates.
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->alive() && components_[i]->created())
            components_[i]->onLayerChanged();
}

void SceneObject::setActive(bool active) {
    if (active == activeSelf_ || destroyed_)
        return;
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    // Under an inactive parent the flag changes but the effective state does not, so the scene is
    // not told.
    if (was != activeInHierarchy_)
        scene_->onHierarchyActivation(*this, was);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto* c : children_)
        c->refreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::bumpTransformVersion() {
    ++transformVersion_;
    for (auto* c : children_)
        c->bumpTransformVersion();
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name)
            return c;
    return nullptr;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor)
            return true;
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this || destroyed_ || (parent && parent->destroyed_))
        return;
    // A cycle would make every walk up the parent chain endless.
    if (parent && (parent->isDescendantOf(*this) || &parent->scene() != scene_)) {
        assert(!"setParent: would make a cycle or cross scenes");
        return;
    }
    // Must be read before the links change, since world values follow parent_.
    Vec3 worldPos = transform_.position();
    float worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();

    SceneObject* old = parent_;
    if (old)
        old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
    // The scene is called with the new links in place but the local pose, version and active state
    // still old.
    scene_->onRootChanged(*this, old);

    if (keepWorld) {
        if (parent) {
            Vec3 ps = parent->transform_.lossyScale();
            // Writes the fields directly, so the single bump below covers all three. A world scale
            // of 6 under a parent scale of 2 is stored as 3.
            transform_.localPosition_ = parent->transform_.inverseTransformPoint(worldPos);
            transform_.localRotation_ = worldRot - parent->transform_.rotation();
            transform_.localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                                      safeDiv(worldScale.z, ps.z)};
        } else {
            transform_.localPosition_ = worldPos;
            transform_.localRotation_ = worldRot;
            transform_.localScale_ = worldScale;
        }
    }
    // Needed without keepWorld too: the same local pose under another parent can be another world
    // pose.
    bumpTransformVersion();

    bool was = activeInHierarchy_;
    refreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    if (was != activeInHierarchy_)
        scene_->onHierarchyActivation(*this, was);
}

// The reference outlives the move because only the pointer changes hands. object_ is set first so
// that onAttached() can reach its object.
Component& SceneObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    ref.onAttached();
    scene_->onComponentAttached(ref);
    return ref;
}

} // namespace engine
