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

// Fills every pixel with one opaque colour.
void rasterClear(const RasterTarget& t, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Fills the triangles with their first vertex's colour. Returns false, drawing nothing,
// when the vertices of a triangle do not share one colour (the caller then draws them
// another way).
bool rasterFlatTriangles(const RasterTarget& t, const Vertex* vertices, int vertexCount,
                         const int* indices, int indexCount);

} // namespace engine
