#include "engine/render/RenderSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderSystem::RenderSystem(Engine& engine, RenderBackend& backend)
    : engine_(engine), backend_(&backend) {
    tracked_.reserve(1024);
    trackedPoints_.reserve(1024);
    items_.reserve(1024);
    order_.reserve(1024);
    engine_.addSubsystem(*this);
    // What already runs (a scene loaded before drawing was set up) joins now; the rest joins
    // as it starts running.
    std::vector<Renderable*> running;
    engine_.scene().findObjectsOfType(running);
    for (Renderable* r : running)
        if (r->running())
            track(*r);
}

RenderSystem::~RenderSystem() {
    for (Tracked& t : tracked_)
        t.r->system_ = nullptr;
    engine_.removeSubsystem(*this);
}

void RenderSystem::track(Renderable& r) {
    if (r.system_ == this)
        return;
    if (r.system_)
        r.system_->untrack(r);
    r.system_ = this;
    r.slot_ = tracked_.size();
    Tracked& t = tracked_.emplace_back(Tracked{&r, &r.object(), {}});
    t.bounds.reset(r);
    trackedPoints_.emplace_back();
}

void RenderSystem::untrack(Renderable& r) {
    if (r.system_ != this)
        return;
    // Order in the list does not matter (drawing sorts), so the last one fills the gap.
    tracked_[r.slot_] = tracked_.back();
    tracked_[r.slot_].r->slot_ = r.slot_;
    tracked_.pop_back();
    trackedPoints_[r.slot_] = trackedPoints_.back();
    trackedPoints_.pop_back();
    r.system_ = nullptr;
}

namespace {

// How far ahead the loop over the list asks for what it reads next: far enough for the
// memory to answer, near enough that the lines are still there when it gets to them.
constexpr std::size_t kPrefetchAhead = 8;

} // namespace

void RenderSystem::requestScreenshot(std::string path) {
    screenshotPath_ = std::move(path);
    screenshotWritten_ = false;
    screenshotError_.clear();
}

void RenderSystem::draw() {
    DrawOverride* over = override_;
    if (over)
        over->beforeDraw();
    Scene& scene = engine_.scene();
    Camera* cam = Camera::main(scene);
    int w = backend_->width(), h = backend_->height();
    CameraView view = cam ? cam->view() : Camera::viewFor({0, 0}, 0, 5, w, h);
    backend_->beginFrame(cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    dc_.begin(*backend_, view);

    items_.clear();
    ViewTest inView(view);
    // Most renderers are looked at only here, once a frame, and the frame's pixels have
    // pushed them out of the caches since. Their records of what their boxes were worked out
    // from are in this list; the lines they must still read (their shape fields, their
    // object's pose, their points) are asked for ahead, in two rounds, so that the waits
    // overlap. A drawing of other poses (an override) works every box out afresh: those
    // poses carry no version.
    ParentMaps parents;
    const std::size_t count = tracked_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * kPrefetchAhead < count) {
            const Tracked& ahead = tracked_[i + 2 * kPrefetchAhead];
            ahead.bounds.prefetchFields(*ahead.r, *ahead.object);
        }
        if (i + kPrefetchAhead < count) {
            const Tracked& ahead = tracked_[i + kPrefetchAhead];
            ahead.bounds.prefetchPoints(*ahead.r, *ahead.object);
        }
        Tracked& t = tracked_[i];
        Renderable* r = t.r;
        const bool screen = t.bounds.screen();
        if (over) {
            Vec2 min, max;
            if (!over->draws(*r) || (!screen && r->worldBounds(min, max) && !inView.sees(min, max)))
                continue;
        } else if (!t.bounds.mayShow(*r, *t.object, trackedPoints_[i], inView, parents)) {
            continue;
        }
        items_.push_back(
            {r, screen, r->sortingOrder, t.object->transform().position().z, r->attachOrder()});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.screen != b.screen)
            return !a.screen;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.z != b.z)
            return a.z > b.z; // farther from the camera first
        return a.attached < b.attached;
    });
    order_.clear();
    for (const Item& it : items_) {
        it.r->render(dc_);
        order_.push_back(it.r);
    }

    if (debugVisible_ && debugSource_)
        debugSource_->debugDraw(*this);
    if (!overlay_.empty()) {
        TextureInfo t = backend_->text(overlay_, 18);
        if (t.id) {
            float x0 = 8, y1 = static_cast<float>(h) - 6, y0 = y1 - static_cast<float>(t.height);
            float x1 = x0 + static_cast<float>(t.width);
            Vec2 back[4] = {{x0 - 4, y0 - 2}, {x1 + 4, y0 - 2}, {x1 + 4, y1 + 2}, {x0 - 4, y1 + 2}};
            Vec2 world[4];
            for (int i = 0; i < 4; ++i)
                world[i] = view.screenToWorld(back[i]);
            dc_.fillConvex(world, 4, {0, 0, 0, 0.5f});
            Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            dc_.texturedQuadScreen(t.id, corners, uv, {1, 1, 0.6f, 1});
        }
    }
    dc_.flush();

    if (!screenshotPath_.empty()) {
        screenshotWritten_ = backend_->saveScreenshot(screenshotPath_, screenshotError_);
        screenshotPath_.clear();
    }
    backend_->endFrame();
    if (over)
        over->afterDraw();
}

namespace {
constexpr float kDebugLinePixels = 2;
}

void RenderSystem::polyline(const Vec2* points, int count, bool closed, Color color) {
    float width = kDebugLinePixels / dc_.view().pixelsPerUnit();
    for (int i = 0; i + 1 < count; ++i)
        dc_.line(points[i], points[i + 1], width, color);
    if (closed && count > 2)
        dc_.line(points[count - 1], points[0], width, color);
}

void RenderSystem::circle(Vec2 center, float radius, Color color) {
    float px = radius * dc_.view().pixelsPerUnit();
    dc_.ringScreen(dc_.view().worldToScreen(center), px, kDebugLinePixels, color);
}

void RenderSystem::segment(Vec2 a, Vec2 b, Color color) {
    dc_.line(a, b, kDebugLinePixels / dc_.view().pixelsPerUnit(), color);
}

void RenderSystem::point(Vec2 p, Color color) {
    dc_.fillCircleScreen(dc_.view().worldToScreen(p), 4, color);
}

} // namespace engine
