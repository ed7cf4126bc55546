// Turns shapes in world units (or screen pixels) into the backend's triangles for one
// frame, batching consecutive triangles that share a texture into one backend call.
#pragma once

#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"

#include <vector>

namespace engine {

class DrawContext {
public:
    void begin(RenderBackend& backend, const CameraView& view);
    // Hands what is batched to the backend.
    void flush();

    const CameraView& view() const { return view_; }
    RenderBackend& backend() { return *backend_; }

    // World-space drawing.
    void fillConvex(const Vec2* points, int count, Color color);
    // A simple polygon (convex or not, no self-crossing), triangulated by ear clipping.
    void fillPolygon(const Vec2* points, int count, Color color);
    void fillCircle(Vec2 center, float radius, Color color);
    void line(Vec2 a, Vec2 b, float width, Color color);
    // corners: bottom-left, bottom-right, top-right, top-left; uv the same order.
    void texturedQuad(TextureId texture, const Vec2 corners[4], const Vec2 uv[4], Color color);

    // Screen-space drawing, pixels with the origin at the bottom-left.
    void fillCircleScreen(Vec2 center, float radius, Color color);
    void ringScreen(Vec2 center, float radius, float thickness, Color color);
    void texturedQuadScreen(TextureId texture, const Vec2 corners[4], const Vec2 uv[4],
                            Color color);

    // Segments that keep a circle of r pixels looking round.
    static int circleSegments(float pixelRadius);
    // The n corners of a unit circle, counter-clockwise from (1, 0): {cos, sin} of 2 pi i / n,
    // for any n circleSegments gives. Worked out once, not for every circle of every frame.
    static const Vec2* unitCircle(int n);

private:
    // A vertex of colour c, and a copy of one placed at a screen point (y flipped).
    static Vertex coloured(Color c);
    Vertex at(Vertex v, Vec2 screen, Vec2 uv = {}) const;
    void useTexture(TextureId t);
    void emitFan(const Vec2* screen, int count, Color color);

    RenderBackend* backend_ = nullptr;
    CameraView view_;
    TextureId texture_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> scratch_;
    std::vector<int> earScratch_;
};

} // namespace engine
