// A small scanline rasteriser for the headless image: fills flat-coloured triangles straight
// into 32-bit ARGB pixels, opaque or alpha-blended. Neighbouring triangles that share an
// edge cover each pixel exactly once (pixel centres, top-left rule), so a half-transparent
// shape made of many triangles has no seams.
#pragma once

#include "engine/render/RenderBackend.h"

#include <cstdint>

namespace engine {

struct RasterTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // in pixels
};

// A picture for the rasteriser to sample: 32-bit ARGB texels, rows `pitch` texels apart.
struct RasterTexture {
    const std::uint32_t* texels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // in texels
};

// Fills every pixel with one opaque colour.
void rasterClear(const RasterTarget& t, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Fills the triangles with their first vertex's colour. Returns false, drawing nothing,
// when the vertices of a triangle do not share one colour (the caller then draws them
// another way).
bool rasterFlatTriangles(const RasterTarget& t, const Vertex* vertices, int vertexCount,
                         const int* indices, int indexCount);

// Fills the triangles with the texture: the texel under each pixel centre (the nearest, u and v
// running 0..1 across the texture), tinted by the first vertex's colour, blended by its
// alpha times the tint's. Returns false, drawing nothing, when the vertices of a triangle do
// not share one colour or the texture holds no texels.
bool rasterTexturedTriangles(const RasterTarget& t, const RasterTexture& texture,
                             const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount);

} // namespace engine
