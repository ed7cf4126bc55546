// Draws the scene every frame through the main camera onto a backend: keeps a list of the
// running renderers (they join and leave it as they are enabled and disabled), each with a
// record of its world box (BoundsCache), skips those whose bounds are out of view, orders
// the rest (sorting order, then farther z first, then
// the order they joined the scene; screen overlays last), and adds the debug view and the
// frame-rate overlay when switched on.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/BoundsCache.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderable.h"

#include <string>
#include <vector>

namespace engine {

// Changes what a drawing shows and puts it back after (a replay: recorded poses, a camera
// of its own, the controls hidden). The render system calls it around every drawing.
class DrawOverride {
public:
    virtual ~DrawOverride() = default;
    virtual void beforeDraw() = 0;
    // Whether an item is drawn this time.
    virtual bool draws(const Renderable& /*item*/) const { return true; }
    virtual void afterDraw() = 0;
};

class RenderSystem : public Subsystem, private DebugCanvas {
public:
    // Screen size assumed by cameras when no render system is installed.
    static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;

    // Joins the engine's frame loop until destroyed (the engine must outlive it).
    RenderSystem(Engine& engine, RenderBackend& backend);
    ~RenderSystem() override;

    void draw() override;

    int screenWidth() const { return backend_->width(); }
    int screenHeight() const { return backend_->height(); }
    RenderBackend& backend() { return *backend_; }

    // The items of the last frame in the order they were drawn (those in view).
    const std::vector<const Renderable*>& drawOrder() const { return order_; }
    // Running renderers of the scene, in view or not.
    std::size_t trackedCount() const { return tracked_.size(); }

    // Debug view (F1): colliders, joints and contacts from the source, over the scene.
    void setDebugSource(DebugDrawSource* source) { debugSource_ = source; }
    void setDebugVisible(bool on) { debugVisible_ = on; }
    void toggleDebugVisible() { debugVisible_ = !debugVisible_; }
    bool debugVisible() const { return debugVisible_; }

    // One override at a time; nullptr ends it.
    void setDrawOverride(DrawOverride* o) { override_ = o; }
    DrawOverride* drawOverride() const { return override_; }

    // A line of text at the top-left corner (the frame-rate display); empty hides it.
    void setOverlayText(std::string text) { overlay_ = std::move(text); }

    // Saves the next drawn frame as a PNG; the outcome is read with screenshotResult.
    void requestScreenshot(std::string path);
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    // True once a screenshot was written; false with the reason when it failed.
    bool screenshotWritten() const { return screenshotWritten_; }
    const std::string& screenshotError() const { return screenshotError_; }

private:
    friend class Renderable;
    void track(Renderable& r);
    void untrack(Renderable& r);

    void polyline(const Vec2* points, int count, bool closed, Color color) override;
    void circle(Vec2 center, float radius, Color color) override;
    void segment(Vec2 a, Vec2 b, Color color) override;
    void point(Vec2 p, Color color) override;

    // One running renderer and the record of its box, in one cache line.
    struct alignas(64) Tracked {
        Renderable* r;
        const SceneObject* object;
        BoundsCache bounds;
    };
    static_assert(sizeof(Tracked) == 64);

    struct Item {
        Renderable* r;
        bool screen;
        int order;
        float z;
        std::uint64_t attached;
    };

    Engine& engine_;
    RenderBackend* backend_;
    DrawContext dc_;
    std::vector<Tracked> tracked_;
    std::vector<BoundsCache::Points> trackedPoints_; // beside tracked_, one each
    std::vector<Item> items_;
    std::vector<const Renderable*> order_;
    DebugDrawSource* debugSource_ = nullptr;
    DrawOverride* override_ = nullptr;
    bool debugVisible_ = false;
    std::string overlay_;
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    std::string screenshotError_;
};

} // namespace engine
