// PNG files to and from SDL surfaces, for image assets, the window icon and screenshots.
// PNG is the only image format the game ships or writes.
#pragma once

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace engine {

// Images wider or taller than this are refused rather than allocated.
inline constexpr int kMaxPngSide = 16384;

// Decodes a PNG into a new 32-bit RGBA surface (the caller frees it), or returns nullptr
// and says why.
SDL_Surface* loadPng(const unsigned char* data, std::size_t size, std::string& error);
SDL_Surface* loadPngFile(const std::string& path, std::string& error);

// Writes the surface (any pixel format) as an RGBA PNG.
bool savePng(SDL_Surface* surface, const std::string& path, std::string& error);

} // namespace engine
