/*
 * Draws triangles, PNG images and text through SDL, into an image in memory or into a window. Both
 * create functions build their object in steps and hand the renderer to setRenderer, which also
 * starts the font library; when a step fails they return null and the destructors undo what was
 * done. Images and texts are cached, and share one table of textures whose ids are slot numbers
 * plus one. The image backend also copies texture pixels, so that it can fill triangles itself and
 * leave the rest to SDL. Frame numbers decide, at the end of a frame, which unused texts are
 * dropped.
 */
#include "engine/render/SdlBackend.h"

#include "engine/device/Log.h"
#include "engine/render/AssetFile.h"
#include "engine/render/PngImage.h"
#include "engine/render/Raster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sys/mman.h>

namespace engine {

// drawTriangles casts Vertex arrays to SDL_Vertex without copying, so a change to either layout
// has to stop the build here.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
const char* kFontAsset = "fonts/DejaVuSans.ttf";
// Text textures unused for this many frames are freed (a changing counter makes a new one
// every frame).
constexpr std::int64_t kTextKeepFrames = 120;
// Reaching this count makes font close all open sizes before it opens another.
constexpr int kMaxFontSizes = 24;
} // namespace

SdlBackend::~SdlBackend() {
    releaseAll();
}

// Derived destructors call this before they free the surface or window the renderer draws on. The
// base destructor then calls it again, which does nothing, because every handle is cleared or
// reset here.
void SdlBackend::releaseAll() {
    for (SDL_Texture* t : textures_)
        if (t)
            SDL_DestroyTexture(t);
    // Textures go before the renderer: SDL frees a renderer's remaining textures along with it, so
    // destroying them afterwards would touch freed memory.
    textures_.clear();
    images_.clear();
    texts_.clear();
    for (auto& [px, f] : fonts_)
        TTF_CloseFont(f);
    fonts_.clear();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    // Quits the font library only if TTF_Init succeeded, and after the fonts are closed, since a
    // font cannot be closed once the library has shut down.
    if (ttfStarted_) {
        TTF_Quit();
        ttfStarted_ = false;
    }
}

// Takes ownership of the renderer at once, even when a later step fails: the caller then just
// drops the backend, and releaseAll destroys the renderer.
bool SdlBackend::setRenderer(SDL_Renderer* r, std::string& error) {
    renderer_ = r;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    std::string err;
    if (!fontData_.open(kFontAsset, err)) {
        error = std::string("cannot read the font ") + kFontAsset + ": " + err;
        return false;
    }
    // The font's line height per point size, so text can be asked for by pixel height.
    if (TTF_Font* probe = TTF_OpenFontRW(
            SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size())), 1, 100)) {
        // Measured at 100 points to keep rounding small: a height of 117 gives 1.17 pixels per
        // point. If the probe cannot be opened, the ratio keeps its earlier value.
        fontHeightPerPoint_ = static_cast<float>(TTF_FontHeight(probe)) / 100.0f;
        TTF_CloseFont(probe);
    }
    return true;
}

// Finds or opens the font whose line height is nearest to pixelHeight. Open fonts go on reading
// fontData_, which SDL does not copy, so those bytes must stay in place while a font is open.
TTF_Font* SdlBackend::font(int pixelHeight) {
    if (fontData_.empty())
        return nullptr;
    if (auto it = fonts_.find(pixelHeight); it != fonts_.end())
        return it->second;
    if (fonts_.size() >= kMaxFontSizes) {
        // Many sizes come from a zooming camera; start over rather than hoard them.
        for (auto& [px, f] : fonts_)
            TTF_CloseFont(f);
        // Closing them all leaves finished texts intact, as their textures no longer need the
        // font. A pointer returned earlier is dead after this, so callers must not keep one.
        fonts_.clear();
    }
    // With 1.2 pixels per point, 18 pixels become 15 points. The lower limit of 1 keeps tiny
    // heights from asking for a font of zero points.
    int points = std::max(1, static_cast<int>(std::lround(pixelHeight / fontHeightPerPoint_)));
    TTF_Font* f = TTF_OpenFontRW(
        SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size())), 1, points);
    if (f)
        fonts_[pixelHeight] = f;
    return f;
}

// Puts the texture in the first empty slot, or in a new one at the end. With slots A, empty, C the
// new id is 2. Ids are reused this way, so an id means nothing once its texture is destroyed.
TextureId SdlBackend::store(SDL_Texture* t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    for (std::size_t i = 0; i < textures_.size(); ++i)
        if (!textures_[i]) {
            textures_[i] = t;
            return static_cast<TextureId>(i + 1);
        }
    textures_.push_back(t);
    return static_cast<TextureId>(textures_.size());
}

// Empties the slot rather than erasing it, since erasing would shift the ids of all later
// textures. Id 0, ids out of range and slots already empty are ignored, so evicting a text that
// failed to render does no harm.
void SdlBackend::destroyTexture(TextureId id) {
    if (id <= 0 || static_cast<std::size_t>(id) > textures_.size())
        return;
    if (SDL_Texture*& t = textures_[static_cast<std::size_t>(id - 1)]) {
        SDL_DestroyTexture(t);
        t = nullptr;
        // Lets a derived backend drop what it keeps for this id before store gives the slot to
        // another texture.
        textureGone(id);
    }
}

// Counts occupied slots only; the table itself does not shrink when textures are destroyed.
std::size_t SdlBackend::textureCount() const {
    return static_cast<std::size_t>(
        std::count_if(textures_.begin(), textures_.end(), [](SDL_Texture* t) { return t; }));
}

namespace {
// Clamping comes first because a value above 1 would not fit in a byte. 0.5 becomes 127.5 and
// rounds to 128.
Uint8 clearChannel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
} // namespace

void SdlBackend::beginFrame(Color c) {
    countFrame();
    // The alpha of the clear colour is ignored: the background is always opaque.
    SDL_SetRenderDrawColor(renderer_, clearChannel(c.r), clearChannel(c.g), clearChannel(c.b), 255);
    SDL_RenderClear(renderer_);
}

void SdlBackend::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) {
    // An id outside the table, or one whose slot is empty, leaves tex null, and SDL then fills the
    // triangles with the vertex colours alone.
    SDL_Texture* tex = nullptr;
    if (texture > 0 && static_cast<std::size_t>(texture) <= textures_.size())
        tex = textures_[static_cast<std::size_t>(texture - 1)];
    SDL_RenderGeometry(renderer_, tex, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                       indices, indexCount);
}

void SdlBackend::endFrame() {
    // Looking through the texts once in 60 frames keeps the cost low. A text last used in frame
    // 100 is 80 frames old at 180 and stays, then 140 at 240 and goes.
    if (frame_ % 60 == 0)
        evictUnused();
}

// Drops single sizes of a string first, then the string itself once no size is left. Images are
// not touched and stay until releaseAll.
void SdlBackend::evictUnused() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        auto& sizes = it->second;
        std::erase_if(sizes, [&](auto& e) {
            if (frame_ - e.second.lastUsed <= kTextKeepFrames)
                return false;
            destroyTexture(e.second.info.id);
            return true;
        });
        // erase returns the next entry, so the loop has to step forward by itself only when the
        // string stays.
        it = sizes.empty() ? texts_.erase(it) : std::next(it);
    }
}

TextureInfo SdlBackend::image(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end())
        return it->second;
    TextureInfo info;
    std::string err;
    if (AssetBytes bytes; bytes.open(name, err)) {
        if (SDL_Surface* s = loadPng(bytes.data(), bytes.size(), err)) {
            if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
                info = {store(t), s->w, s->h};
                // Must come before the surface is freed: a derived backend copies the pixels here.
                texturePixels(info.id, s);
            }
            SDL_FreeSurface(s);
        } else {
            err = "cannot decode image '" + name + "': " + err;
        }
    }
    if (!info.id)
        logLine(err);
    images_[name] = info; // a missing image is reported once, not every frame
    return info;
}

// Looks for the string, then for the height among its sizes. A failed rendering is cached too,
// with id 0, so it is not tried again in each frame while the text stays in use.
TextureInfo SdlBackend::text(const std::string& utf8, int pixelHeight) {
    auto& sizes = texts_[utf8];
    for (auto& [px, cached] : sizes)
        if (px == pixelHeight) {
            // Marks the entry as used, which is what keeps a text on screen from being evicted.
            cached.lastUsed = frame_;
            return cached.info;
        }
    TextureInfo info;
    if (TTF_Font* f = font(pixelHeight)) {
        SDL_Color white{255, 255, 255, 255};
        // A wrap width of 0 breaks lines only at newlines in the text. The glyphs are white, so
        // vertex colours can tint them to any colour.
        if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, 0)) {
            if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s)) {
                // Report the size in units of the asked-for line height.
                float k = static_cast<float>(pixelHeight) / static_cast<float>(TTF_FontHeight(f));
                // Whole point sizes seldom hit the height exactly. If 18 was asked for and the
                // font is 20 high, k is 0.9 and a 200x20 surface is reported as 180x18, while the
                // texture keeps its full pixels.
                info = {store(t), static_cast<int>(std::lround(s->w * k)),
                        static_cast<int>(std::lround(s->h * k))};
                texturePixels(info.id, s);
            }
            SDL_FreeSurface(s);
        }
    }
    sizes.push_back({pixelHeight, Cached{info, frame_}});
    return info;
}

std::unique_ptr<ImageBackend> ImageBackend::create(int width, int height, std::string& error) {
    // At the upper limit a row takes 65536 bytes and the picture 1 GiB, so the pitch still fits
    // the int that SDL takes.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) +
                " is outside 1..16384";
        return nullptr;
    }
    std::unique_ptr<ImageBackend> b(new ImageBackend);
    // Pixels straight from the system, already zero: SDL's own allocation clears them by
    // hand, and a one-frame run would write 3.5 MB twice (the first frame clears them).
    // Where the system allows large pages for the asking, the picture takes two of them
    // rather than some 900 small ones, each first touched in a fault of its own.
    const std::size_t pitch = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = static_cast<std::size_t>(height) * pitch;
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    // Rounds up to whole large pages: 1280x720 needs 3686400 bytes, which becomes two pages,
    // 4194304 bytes. With the spare page, 6291456 are mapped.
    const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    b->mappedBytes_ = whole + kLargePage; // room to start on a large page's edge
    void* mapped = ::mmap(nullptr, b->mappedBytes_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    b->mapped_ = mapped == MAP_FAILED ? nullptr : mapped;
    if (b->mapped_) {
        // Moves up to the next multiple of the page size. The shift is less than one page, so the
        // spare page always covers it. The unshifted address stays in mapped_, because munmap
        // needs it.
        const auto start = (reinterpret_cast<std::uintptr_t>(b->mapped_) + kLargePage - 1) &
                           ~(std::uintptr_t(kLargePage) - 1);
        b->pixels_ = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
        ::madvise(b->pixels_, whole, MADV_HUGEPAGE); // advice only: refused, nothing changes
#endif
    }
    // The surface only borrows pixels_, so the mapping has to outlive it.
    b->surface_ = b->pixels_ ? SDL_CreateRGBSurfaceWithFormatFrom(b->pixels_, width, height, 32,
                                                                  static_cast<int>(pitch),
                                                                  SDL_PIXELFORMAT_ARGB8888)
                             : nullptr;
    if (!b->surface_) {
        error = std::string("cannot make a ") + std::to_string(width) + "x" +
                std::to_string(height) + " image: " + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(b->surface_);
    if (!r) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    b->setSize(width, height);
    if (!b->setRenderer(r, error))
        return nullptr;
    return b;
}

// Works from the top of the chain down: the renderer draws on surface_, and surface_ points into
// the mapping. The copies in texels_ are freed here because releaseAll destroys textures without
// calling textureGone.
ImageBackend::~ImageBackend() {
    releaseAll();
    for (SDL_Surface* s : texels_)
        if (s)
            SDL_FreeSurface(s);
    if (surface_)
        SDL_FreeSurface(surface_); // leaves the pixels, which are ours
    if (mapped_)
        ::munmap(mapped_, mappedBytes_);
}

// Keeps a copy under the same slot number as in textures_, in the pixel format of the image, for
// drawTriangles to read. The caller still owns and frees the surface it passed.
void ImageBackend::texturePixels(TextureId id, SDL_Surface* surface) {
    if (id <= 0)
        return;
    auto slot = static_cast<std::size_t>(id - 1);
    if (texels_.size() <= slot)
        texels_.resize(slot + 1, nullptr);
    if (texels_[slot])
        SDL_FreeSurface(texels_[slot]);
    // Without a copy (out of memory) the texture is simply drawn by SDL.
    texels_[slot] = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
}

void ImageBackend::textureGone(TextureId id) {
    auto slot = static_cast<std::size_t>(id - 1);
    if (id > 0 && slot < texels_.size() && texels_[slot]) {
        SDL_FreeSurface(texels_[slot]);
        texels_[slot] = nullptr;
    }
}

void ImageBackend::beginFrame(Color clear) {
    // Cleared straight into the image: SDL's clear writes past the caches, and every shape
    // drawn after it then waits for its pixels to come back from memory. Nothing of SDL's is
    // queued here, its drawing is flushed as it is made.
    countFrame();
    // The pitch is in bytes and the target counts in pixels of 4 bytes, hence the division.
    RasterTarget t{static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                   surface_->pitch / 4};
    rasterClear(t, clearChannel(clear.r), clearChannel(clear.g), clearChannel(clear.b));
}

// Tries the cheapest way first: flat filling without a texture, then textured filling from the
// copied pixels, then SDL. When a raster function returns false, the same triangles go on to SDL.
void ImageBackend::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                 const int* indices, int indexCount) {
    RasterTarget t{static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                   surface_->pitch / 4};
    if (texture == 0 && rasterFlatTriangles(t, vertices, vertexCount, indices, indexCount))
        return;
    auto slot = static_cast<std::size_t>(texture - 1);
    if (texture > 0 && slot < texels_.size() && texels_[slot]) {
        const SDL_Surface* s = texels_[slot];
        RasterTexture tex{static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
        if (rasterTexturedTriangles(t, tex, vertices, vertexCount, indices, indexCount))
            return;
    }
    SdlBackend::drawTriangles(texture, vertices, vertexCount, indices, indexCount);
    // SDL queues its drawing; it must land before our next direct writes.
    SDL_RenderFlush(renderer());
}

bool ImageBackend::saveScreenshot(const std::string& path, std::string& error) {
    SDL_RenderFlush(renderer());
    std::string why;
    if (!savePng(surface_, path, why)) {
        error = "cannot write '" + path + "': " + why;
        return false;
    }
    return true;
}

// Reads one pixel back as channels from 0 to 1. A position outside the image gives transparent
// black instead of reading past the rows.
Color ImageBackend::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h)
        return {0, 0, 0, 0};
    auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, surface_->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::unique_ptr<WindowBackend> WindowBackend::create(const std::string& title, int width,
                                                     int height, bool vsync, std::string& error,
                                                     bool fullscreen) {
    std::unique_ptr<WindowBackend> b(new WindowBackend);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after success, so that the destructor quits the video system just once for each
    // start.
    b->videoStarted_ = true;
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!b->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Waiting for the display is asked of the accelerated renderer only; the software fallback
    // below runs without it.
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(b->window_, -1, flags);
    if (!r) // no GPU: the software renderer still shows the game
        r = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!b->setRenderer(r, error))
        return nullptr;
    // The size in pixels can differ from the one asked for: on a display with double density, a
    // 1280x720 window may give 2560x1440.
    b->refreshSize();
    return b;
}

// The renderer belongs to the window, and the window to the video system, so they are shut down in
// that order.
WindowBackend::~WindowBackend() {
    releaseAll();
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowBackend::refreshSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer(), &w, &h);
    // At least 1 each way, even if SDL reports nothing, so code that divides by the size never
    // meets zero.
    setSize(std::max(w, 1), std::max(h, 1));
}

void WindowBackend::beginFrame(Color clear) {
    refreshSize();
    SdlBackend::beginFrame(clear);
}

void WindowBackend::endFrame() {
    SdlBackend::endFrame();
    // Comes last, since presenting leaves the back buffer undefined.
    SDL_RenderPresent(renderer());
}

// Reads the pixels back from the renderer, so it has to run after drawing and before endFrame
// presents the frame. The temporary surface is freed whether or not reading and writing succeed.
bool WindowBackend::saveScreenshot(const std::string& path, std::string& error) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    std::string why;
    bool ok = SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                   s->pitch) == 0;
    if (!ok)
        why = SDL_GetError();
    else
        ok = savePng(s, path, why);
    if (!ok)
        error = "cannot write '" + path + "': " + why;
    SDL_FreeSurface(s);
    return ok;
}

void WindowBackend::toggleFullscreen() {
    // The desktop kind keeps the display's resolution and stretches the window over it; the next
    // beginFrame picks up the new size.
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool WindowBackend::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool WindowBackend::setIcon(const unsigned char* png, std::size_t size, std::string& error) {
    std::string why;
    SDL_Surface* icon = loadPng(png, size, why);
    if (!icon) {
        error = "cannot decode the window icon: " + why;
        return false;
    }
    SDL_SetWindowIcon(window_, icon);
    // SDL has made its own copy of the icon by now.
    SDL_FreeSurface(icon);
    return true;
}

// Gives the size in window units, which on a dense display is smaller than width and height in
// pixels.
void WindowBackend::windowSize(int& w, int& h) const {
    SDL_GetWindowSize(window_, &w, &h);
}

} // namespace engine
