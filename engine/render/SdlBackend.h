// The two backends that draw with SDL's renderer: a resizable window (hardware renderer
// with vsync where there is one), and a headless image (SDL's software renderer into a
// surface) that can be saved as PNG. Text is rendered with SDL2_ttf from the bundled font.
#pragma once

#include "engine/render/AssetFile.h"
#include "engine/render/RenderBackend.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlBackend : public RenderBackend {
public:
    ~SdlBackend() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void beginFrame(Color clear) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void endFrame() override;
    TextureInfo image(const std::string& name) override;
    TextureInfo text(const std::string& utf8, int pixelHeight) override;

    SDL_Renderer* renderer() const { return renderer_; }
    // Textures held for text and images (for tests of the caches).
    std::size_t textureCount() const;

protected:
    SdlBackend() = default;
    // Takes the renderer; loads the font. False with a reason when text cannot work.
    bool setRenderer(SDL_Renderer* r, std::string& error);
    void setSize(int w, int h) { width_ = w, height_ = h; }
    void releaseAll();
    // A new frame for the text cache's ages (beginFrame does it for the SDL renderer).
    void countFrame() { ++frame_; }
    // A texture was made from the surface (still alive during the call), and a texture is
    // gone: for a backend that draws textures itself from its own copy of their pixels.
    virtual void texturePixels(TextureId /*id*/, SDL_Surface* /*surface*/) {}
    virtual void textureGone(TextureId /*id*/) {}

private:
    struct Cached {
        TextureInfo info;
        std::int64_t lastUsed = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Cache =
        std::unordered_map<std::string, std::vector<std::pair<int, Cached>>, Hash, std::equal_to<>>;

    TextureId store(SDL_Texture* t);
    void destroyTexture(TextureId id);
    TTF_Font* font(int pixelHeight);
    void evictUnused();

    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<SDL_Texture*> textures_; // index = id - 1; nullptr for a free slot
    std::unordered_map<std::string, TextureInfo> images_;
    Cache texts_;
    AssetBytes fontData_; // read by the open fonts: declared before them, so it outlives them
    std::unordered_map<int, TTF_Font*> fonts_;
    float fontHeightPerPoint_ = 1.17f;
    std::int64_t frame_ = 0;
    bool ttfStarted_ = false;
};

// Headless: draws into an image of a fixed size, for screenshots and tests.
class ImageBackend : public SdlBackend {
public:
    // nullptr with a reason when SDL cannot make the software renderer.
    static std::unique_ptr<ImageBackend> create(int width, int height, std::string& error);
    ~ImageBackend() override;

    // Triangles are filled by our own rasteriser, straight into the image (several times
    // faster than the general software path): flat-coloured ones, and textured ones (text,
    // images) in one colour, from a copy of the texture's pixels. Anything else goes
    // through SDL's software renderer.
    void beginFrame(Color clear) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;

    bool saveScreenshot(const std::string& path, std::string& error) override;
    // Colour of one pixel of the last frame, origin at the top-left (image rows).
    Color pixel(int x, int y) const;

private:
    ImageBackend() = default;
    void texturePixels(TextureId id, SDL_Surface* surface) override;
    void textureGone(TextureId id) override;

    SDL_Surface* surface_ = nullptr;
    void* pixels_ = nullptr; // the surface's, within the mapping unmapped after it
    void* mapped_ = nullptr;
    std::size_t mappedBytes_ = 0;
    // ARGB copies of the textures' pixels, index = id - 1 (nullptr: none): text and images
    // are drawn from them by our own rasteriser, SDL's textured triangles cost several times
    // as much.
    std::vector<SDL_Surface*> texels_;
};

// A resizable window with vsync; F11 and Alt+Enter (handled by the input layer) toggle
// full screen through toggleFullscreen.
class WindowBackend : public SdlBackend {
public:
    // A window of width x height (what it returns to when leaving full screen); with
    // `fullscreen` it opens covering the desktop at the desktop's own resolution.
    static std::unique_ptr<WindowBackend> create(const std::string& title, int width, int height,
                                                 bool vsync, std::string& error,
                                                 bool fullscreen = false);
    ~WindowBackend() override;

    void beginFrame(Color clear) override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path, std::string& error) override;

    void toggleFullscreen();
    bool fullscreen() const;
    // The window's icon from a PNG file's bytes (title bar, task switcher). False with the
    // reason when the image does not decode; the window keeps the icon it had.
    bool setIcon(const unsigned char* png, std::size_t size, std::string& error);
    SDL_Window* window() const { return window_; }
    // Window size in SDL's window units (differs from pixels on high-density screens).
    void windowSize(int& w, int& h) const;

private:
    WindowBackend() = default;
    void refreshSize();
    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
};

} // namespace engine
