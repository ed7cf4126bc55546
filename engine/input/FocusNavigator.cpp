/*
 * Keeps a focus on one button of the leading page and answers each frame with the buttons to
 * press. update picks the group, lists the buttons a touch could reach, repairs the focus, then
 * runs the stick and the queued actions in that order. move and firstButton read the list collect
 * has just built, so they mean nothing before it. Group and focus last between frames as handles;
 * the raw pointers in the vectors are refilled before each use. placeCursor runs separately and
 * reads the focus that update left.
 */
#include "engine/input/FocusNavigator.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/FocusGroup.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Indexed by the value of NavAction, so the order must match the enum; a new action also needs the
// loop bound in navActionFromName raised.
constexpr const char* kNames[] = {"up", "down", "left", "right", "submit", "back"};
// The cursor stands out of the button it frames by this share of the button's short side.
constexpr float kCursorMargin = 0.16f;
} // namespace

const char* navActionName(NavAction a) {
    return kNames[static_cast<int>(a)];
}

// `out` is written only on a match; an unknown name leaves it as it was.
bool navActionFromName(std::string_view name, NavAction& out) {
    for (int i = 0; i < 6; ++i)
        if (name == kNames[i]) {
            out = static_cast<NavAction>(i);
            return true;
        }
    return false;
}

FocusNavigator::FocusNavigator() {
    groups_.reserve(16);
    buttons_.reserve(64);
    presses_.reserve(4);
}

FocusGroup* FocusNavigator::group() const {
    return group_.get();
}

// Reports no focus when the group handle reads empty, even though focus_ itself is cleared only by
// the next update.
SceneObject* FocusNavigator::focused() const {
    return group_ ? focus_.get() : nullptr;
}

FocusGroup* FocusNavigator::findGroup(Engine& engine) {
    const Input* input = Input::of(engine);
    if (!input)
        return nullptr;
    FocusGroup* best = nullptr;
    bool tie = false;
    for (FocusGroup* g : input->focusGroups()) {
        if (!g->enabled())
            continue;
        if (!best || g->order > best->order) {
            best = g;
            // A tie below the new best no longer matters: orders 5, 5, 9 end with 9 and no tie, so
            // the scene is not searched.
            tie = false;
        } else if (g->order == best->order) {
            tie = true;
        }
    }
    if (!tie)
        return best;
    // Two pages of the same rank open at once: the later one in the scene takes the keys, as
    // it always has. The list is in running order, so ask the scene (rare).
    groups_.clear();
    engine.scene().findObjectsOfType(groups_);
    best = nullptr;
    // Here an equal order replaces the earlier pick, where the first pass kept it; that is what
    // gives the later page the keys.
    for (FocusGroup* g : groups_)
        if (g->enabled() && (!best || g->order >= best->order))
            best = g;
    return best;
}

bool FocusNavigator::isButton(Engine& engine, SceneObject& o) const {
    if (!o.activeInHierarchy())
        return false;
    auto* world = engine.subsystem<PhysicsWorld>();
    if (!world)
        return false;
    // What a touch at the button's place would land on: a button under another one, or
    // behind a page that stops touches, is out of reach and is not focused either.
    const Vec3 p = o.transform().position();
    Collider* hit = world->pointQuery({p.x, p.y});
    // The hit must be this very object, so a child's collider lying over its parent's centre puts
    // the parent out of reach.
    return hit && &hit->object() == &o && !hit->isTrigger();
}

// Descendants come first in hierarchy order, then `extra`. A button found both ways is listed
// twice, which is harmless: move skips every copy of the focused one and keeps the first of equal
// scores.
void FocusNavigator::collect(Engine& engine, FocusGroup& g) {
    buttons_.clear();
    SceneObject& root = g.object();
    root.forEachInHierarchy([&](SceneObject& o) {
        if (&o != &root && o.getComponent<Collider>() && isButton(engine, o))
            buttons_.push_back(&o);
    });
    for (auto& e : g.extra)
        if (e && isButton(engine, *e))
            buttons_.push_back(e.get());
}

// The group's `first` counts only while it is in the collected list; hidden or covered, it gives
// way to the front of the list.
SceneObject* FocusNavigator::firstButton() const {
    if (group_ && group_->first)
        for (SceneObject* b : buttons_)
            if (b == group_->first.get())
                return b;
    return buttons_.empty() ? nullptr : buttons_.front();
}

// Expects `dir` as a unit step along one axis. With no button on that side the focus stays where
// it is; it does not wrap round.
void FocusNavigator::move(Vec2 dir) {
    SceneObject* from = focus_.get();
    if (!from)
        return;
    const Vec3 a = from->transform().position();
    SceneObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (SceneObject* b : buttons_) {
        if (b == from)
            continue;
        const Vec3 c = b->transform().position();
        const Vec2 v{c.x - a.x, c.y - a.y};
        const float along = dot(v, dir);
        // Drops buttons behind the focus or level with it.
        if (along <= 1e-3f)
            continue;
        // Straight ahead first: a button off to the side counts as farther.
        const float across = std::fabs(v.x * dir.y - v.y * dir.x);
        // Going right, a button 3 units straight ahead scores 3, while one at 1 right and 1 up
        // scores 1 + 2.5 = 3.5 and loses, though it is nearer.
        const float score = along + 2.5f * across;
        if (score < bestScore)
            bestScore = score, best = b;
    }
    if (best)
        focus_ = best;
}

// The returned reference is to presses_, which the next call clears, so use it within the frame.
const std::vector<SceneObject*>& FocusNavigator::update(Engine& engine,
                                                        const std::vector<NavAction>& actions,
                                                        Vec2 stick, float dt, bool fingerBegan) {
    presses_.clear();
    FocusGroup* g = findGroup(engine);
    // shown_ is left alone here, so a player already using keys sees the focus on the new page at
    // once.
    if (g != group_.get()) {
        if (group_)
            showCursor(group_->cursor, false);
        group_ = g;
        focus_ = nullptr;
    }
    if (!g) {
        // Forgetting the held direction makes a stick still pushed when the next page opens count
        // as a new push.
        held_ = {};
        return presses_;
    }
    collect(engine, *g);
    bool valid = false;
    for (SceneObject* b : buttons_)
        valid |= b == focus_.get();
    // The focused button may have been hidden, covered or removed since last frame. With no
    // buttons at all the focus becomes null.
    if (!valid)
        focus_ = firstButton();
    // Done before the actions run, so a key in the same frame can bring the focus back.
    if (fingerBegan)
        shown_ = false;

    auto act = [&](NavAction a) {
        if (a == NavAction::Back) {
            // Back is handled ahead of the shown_ test, so it works at the first press even with
            // the focus hidden.
            if (g->back.empty())
                return;
            SceneObject* target = nullptr;
            for (SceneObject* b : buttons_)
                if (!target && b->name() == g->back)
                    target = b;
            // The page's own buttons were tried first, so a button of the same name elsewhere
            // cannot win over them. One from outside must still be reachable by touch.
            if (!target)
                if (SceneObject* o = engine.scene().find(g->back); o && isButton(engine, *o))
                    target = o;
            if (target)
                presses_.push_back(target);
            return;
        }
        // The first key shows where the focus is; the next ones act.
        if (!shown_) {
            shown_ = true;
            return;
        }
        switch (a) {
        case NavAction::Up:
            return move({0, 1});
        case NavAction::Down:
            return move({0, -1});
        case NavAction::Left:
            return move({-1, 0});
        case NavAction::Right:
            return move({1, 0});
        case NavAction::Submit:
            // Reads the focus as earlier actions left it: Down then Submit in one frame presses
            // the button moved to.
            if (focus_)
                presses_.push_back(focus_.get());
            return;
        case NavAction::Back:
            return;
        }
    };

    // The stick pushes once when it leaves the centre, then repeats while held.
    Vec2 dir;
    // The stronger axis wins and an exact diagonal goes vertical: (0.6, 0.7) and (0.6, 0.6) both
    // mean up, (0.3, 0.3) means nothing.
    if (std::fabs(stick.x) >= kPush || std::fabs(stick.y) >= kPush)
        dir = std::fabs(stick.x) > std::fabs(stick.y) ? Vec2{stick.x > 0 ? 1.0f : -1.0f, 0}
                                                      : Vec2{0, stick.y > 0 ? 1.0f : -1.0f};
    if (dir.x == 0 && dir.y == 0) {
        held_ = {};
    } else if (!(dir == held_)) {
        // Swinging from one direction to another without passing the centre also lands here, and
        // acts at once.
        held_ = dir;
        heldFor_ = 0;
        nextRepeat_ = kRepeatDelay;
        act(dir.x > 0   ? NavAction::Right
            : dir.x < 0 ? NavAction::Left
            : dir.y > 0 ? NavAction::Up
                        : NavAction::Down);
    } else {
        heldFor_ += dt;
        if (heldFor_ >= nextRepeat_) {
            // Steps fall due at 0.45, 0.60, 0.75 seconds and so on, at most one per frame; after a
            // long frame the following ones catch up.
            nextRepeat_ += kRepeatPeriod;
            act(dir.x > 0   ? NavAction::Right
                : dir.x < 0 ? NavAction::Left
                : dir.y > 0 ? NavAction::Up
                            : NavAction::Down);
        }
    }
    for (NavAction a : actions)
        act(a);
    return presses_;
}

void FocusNavigator::showCursor(Handle<SceneObject> cursor, bool on) {
    if (cursor && cursor->activeSelf() != on)
        cursor->setActive(on);
}

void FocusNavigator::placeCursor() {
    FocusGroup* g = group_.get();
    if (!g || !g->cursor)
        return;
    SceneObject* f = focus_.get();
    // The cursor hides after a finger touch, without a focus, or when the button was switched off
    // after update ran.
    if (!shown_ || !f || !f->activeInHierarchy()) {
        showCursor(g->cursor, false);
        return;
    }
    showCursor(g->cursor, true);
    const Vec3 s = f->transform().lossyScale();
    Vec2 size{std::fabs(s.x), std::fabs(s.y)};
    if (auto* box = f->getComponent<BoxCollider>())
        size = {box->size().x * size.x, box->size().y * size.y};
    else if (auto* circle = f->getComponent<CircleCollider>())
        size = size * (2 * circle->radius());
    Transform& t = g->cursor->transform();
    const Vec3 p = f->transform().position();
    const Vec3 want{p.x, p.y, p.z + 0.01f};
    if (!(t.position() == want))
        t.setPosition(want);
    const Vec3 parentScale =
        g->cursor->parent() ? g->cursor->parent()->transform().lossyScale() : Vec3{1, 1, 1};
    // A 2 by 1 button gets a pad of 0.32, so the cursor spans 2.32 by 1.32; under a parent scaled
    // by 2 its local scale is 1.16 by 0.66.
    const float pad = 2 * kCursorMargin * std::min(size.x, size.y);
    const Vec3 local{(size.x + pad) / parentScale.x, (size.y + pad) / parentScale.y, 1};
    if (!(t.localScale() == local))
        t.setLocalScale(local);
}

} // namespace engine
