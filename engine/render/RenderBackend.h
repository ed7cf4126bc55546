// Where drawing ends up: the SDL window, an image in memory (headless screenshots), or
// nothing at all (unit tests). Every backend draws coloured, optionally textured triangles
// in pixels, origin at the top-left corner, y down.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>

namespace engine {

// One corner of a triangle; laid out like SDL's vertex so the SDL backends pass it as is.
struct Vertex {
    float x = 0, y = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

// 0 means "no texture"; other values are the backend's own.
using TextureId = int;

struct TextureInfo {
    TextureId id = 0;
    int width = 0, height = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Size of the drawing surface in pixels (it can change between frames in a window).
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void beginFrame(Color clear) = 0;
    // Triangles: every three indices are one triangle of `vertices`.
    virtual void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // Makes the frame visible (a window) or keeps it for a screenshot (an image).
    virtual void endFrame() = 0;

    // An image asset by name (cached); id 0 when it cannot be loaded.
    virtual TextureInfo image(const std::string& /*name*/) { return {}; }
    // White text at a pixel height, for colour modulation by the vertices (cached).
    virtual TextureInfo text(const std::string& /*utf8*/, int /*pixelHeight*/) { return {}; }

    // Writes the last drawn frame as a PNG. False, with a reason, when it cannot.
    virtual bool saveScreenshot(const std::string& /*path*/, std::string& error) {
        error = "this backend keeps no pixels";
        return false;
    }
};

// Draws nothing; counts what it was given, for tests.
class NullBackend : public RenderBackend {
public:
    NullBackend(int w = 1280, int h = 720) : width_(w), height_(h) {}
    void resize(int w, int h) { width_ = w, height_ = h; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void beginFrame(Color) override { triangles_ = 0, frames_++; }
    void drawTriangles(TextureId, const Vertex*, int, const int*, int indexCount) override {
        triangles_ += indexCount / 3;
    }
    void endFrame() override {}
    long trianglesLastFrame() const { return triangles_; }
    long frames() const { return frames_; }

private:
    int width_, height_;
    long triangles_ = 0, frames_ = 0;
};

} // namespace engine
