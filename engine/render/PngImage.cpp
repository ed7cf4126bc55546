/*
 * Decodes PNG bytes or files into SDL surfaces and writes surfaces out as PNG, using libpng's
 * simplified API. Loading from a path reads the whole file into memory and takes the same decode
 * path as loading from bytes. Failures come back as nullptr or false with the reason in the error
 * string, which is left untouched on success.
 */
#include "engine/render/PngImage.h"

#include "engine/render/AssetFile.h"

#include <SDL.h>
#include <png.h>

#include <memory>
#include <vector>

namespace engine {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

std::string pngMessage(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("not a PNG image");
}

} // namespace

SDL_Surface* loadPng(const unsigned char* data, std::size_t size, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = pngMessage(image);
        return nullptr;
    }
    // Only the header has been read here, so an oversized picture is refused before its pixels are
    // allocated. At the limit, 16384 x 16384 x 4 bytes is already 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide ||
        image.height > kMaxPngSide) {
        error = "the image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels, more than " + std::to_string(kMaxPngSide) + " on a side";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    // RGBA32 names the byte order in memory, red first on either endianness, which is what
    // PNG_FORMAT_RGBA writes.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                      static_cast<int>(image.height), 32,
                                                      SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        error = SDL_GetError();
        png_image_free(&image);
        return nullptr;
    }
    // Rows are written at the surface's own pitch. This call releases libpng's read state whether
    // it succeeds or fails, so unlike the exits above, neither path after it calls png_image_free.
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        error = pngMessage(image);
        return nullptr;
    }
    return surface.release();
}

SDL_Surface* loadPngFile(const std::string& path, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error = "cannot open '" + path + "': " + SDL_GetError();
        return nullptr;
    }
    std::vector<unsigned char> bytes = readAndClose(rw);
    return loadPng(bytes.data(), bytes.size(), error);
}

bool savePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    // Converting makes a separate copy, so the caller's surface keeps its format and ownership;
    // the copy is freed on every return.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    // A converted surface is plain memory (never run-length encoded): no lock to take.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba->pixels, rgba->pitch, nullptr)) {
        error = image.message[0] ? std::string(image.message) : std::string("cannot write");
        return false;
    }
    return true;
}

} // namespace engine
