#include "engine/render/RenderSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderSystem::RenderSystem(Engine& engine, RenderBackend& backend)
    : engine_(engine), backend_(&backend) {
    tracked_.reserve(1024);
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
    for (Renderable* r : tracked_)
        r->system_ = nullptr;
    engine_.removeSubsystem(*this);
}

void RenderSystem::track(Renderable& r) {
    if (r.system_ == this)
        return;
    if (r.system_)
        r.system_->untrack(r);
    r.system_ = this;
    r.slot_ = tracked_.size();
    tracked_.push_back(&r);
}

void RenderSystem::untrack(Renderable& r) {
    if (r.system_ != this)
        return;
    // Order in the list does not matter (drawing sorts), so the last one fills the gap.
    Renderable* last = tracked_.back();
    tracked_[r.slot_] = last;
    last->slot_ = r.slot_;
    tracked_.pop_back();
    r.system_ = nullptr;
}

namespace {

constexpr std::size_t kPrefetchAhead = 4;
// About what a renderer's own fields take (a sprite's shape, size, flips, colour).
constexpr std::size_t kRendererBytes = 192;

// Asks for the cache lines of `bytes` from p (a hint: never faults, even past an object).
inline void prefetch(const void* p, std::size_t bytes = 1) {
#if defined(__GNUC__) || defined(__clang__)
    const char* c = static_cast<const char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(c + at);
    __builtin_prefetch(c + bytes - 1);
#else
    (void)p, (void)bytes;
#endif
}

// What culling reads of an object: its transform and, just after it, its parent.
inline void prefetchPose(const SceneObject* o) {
    if (o)
        prefetch(&o->transform(), sizeof(Transform) + 2 * sizeof(void*));
}

// Whether a world box can show in the view: the view's rectangle, turned with the camera,
// against the box, with a couple of pixels to spare.
class ViewTest {
public:
    explicit ViewTest(const CameraView& v) : view_(v) {
        float a = v.rotation * kDegToRad;
        cos_ = std::fabs(std::cos(a));
        sin_ = std::fabs(std::sin(a));
        // Into the view's frame, as rotate() turns by -rotation, worked out once per frame.
        float back = -v.rotation * kDegToRad;
        backCos_ = std::cos(back);
        backSin_ = std::sin(back);
        float spare = 2 / v.pixelsPerUnit();
        halfW_ = v.halfWidth + spare;
        halfH_ = v.halfHeight + spare;
    }
    bool sees(Vec2 min, Vec2 max) const {
        Vec2 half = (max - min) * 0.5f;
        Vec2 d = (min + max) * 0.5f - view_.center;
        Vec2 local{d.x * backCos_ - d.y * backSin_, d.x * backSin_ + d.y * backCos_};
        float ex = cos_ * half.x + sin_ * half.y, ey = sin_ * half.x + cos_ * half.y;
        // Written so that a box with a NaN in it is out of view.
        return std::fabs(local.x) <= halfW_ + ex && std::fabs(local.y) <= halfH_ + ey;
    }

private:
    const CameraView& view_;
    float cos_, sin_, backCos_, backSin_, halfW_, halfH_;
};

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
    // pushed them out of the caches since; each one then waits for memory several times over
    // (the renderer, its object's pose, the parent's). Asking for them a few items ahead lets
    // those waits overlap, so renderers out of view cost little. Each step reads only what
    // the step before it asked for.
    const std::size_t count = tracked_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 3 * kPrefetchAhead < count)
            prefetch(tracked_[i + 3 * kPrefetchAhead], kRendererBytes);
        if (i + 2 * kPrefetchAhead < count)
            prefetchPose(&tracked_[i + 2 * kPrefetchAhead]->object());
        if (i + kPrefetchAhead < count)
            prefetchPose(tracked_[i + kPrefetchAhead]->object().parent());
        Renderable* r = tracked_[i];
        if (over && !over->draws(*r))
            continue;
        bool screen = r->screenSpace();
        Vec2 min, max;
        if (!screen && r->worldBounds(min, max) && !inView.sees(min, max))
            continue;
        items_.push_back(
            {r, screen, r->sortingOrder, r->object().transform().position().z, r->attachOrder()});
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
