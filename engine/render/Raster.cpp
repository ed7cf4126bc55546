#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

inline std::uint32_t pack(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

inline bool sameColour(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// x of the edge at height y; the edge is always taken top to bottom so that two triangles
// sharing it compute the very same value. It starts from the end nearer to y: from a vertex
// far off screen (a body flung away) the row's offset would vanish in the rounding. In
// double, where such a product stays finite.
inline double edgeX(double ax, double ay, double bx, double by, double y) {
    if (ay > by)
        std::swap(ax, bx), std::swap(ay, by);
    if (y - ay <= by - y)
        return ax + (y - ay) * (bx - ax) / (by - ay);
    return bx + (y - by) * (bx - ax) / (by - ay);
}

// The first pixel whose centre is at or past `edge`, kept within [lo, hi]. The clamp comes
// before the conversion: a NaN or a coordinate far off screen must never reach the cast,
// where it would be undefined.
inline int firstCentreAtOrAfter(double edge, int lo, int hi) {
    double c = std::ceil(edge - 0.5);
    if (!(c > lo)) // also NaN
        return lo;
    if (c >= hi)
        return hi;
    return static_cast<int>(c);
}

void blendSpan(std::uint32_t* p, int n, std::uint32_t colour, std::uint32_t alpha) {
    // dst = src * a + dst * (1 - a), the renderer's usual blend; 8-bit fixed point.
    std::uint32_t inv = 255 - alpha;
    std::uint32_t sr = (colour >> 16 & 255) * alpha, sg = (colour >> 8 & 255) * alpha,
                  sb = (colour & 255) * alpha;
    for (int i = 0; i < n; ++i) {
        std::uint32_t d = p[i];
        std::uint32_t r = (sr + (d >> 16 & 255) * inv + 127) / 255;
        std::uint32_t g = (sg + (d >> 8 & 255) * inv + 127) / 255;
        std::uint32_t b = (sb + (d & 255) * inv + 127) / 255;
        std::uint32_t a = alpha + ((d >> 24) * inv + 127) / 255;
        p[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

void fillTriangle(const RasterTarget& t, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    const Vertex* v[3] = {&v0, &v1, &v2};
    for (const Vertex* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return; // broken: nothing sensible to cover (and NaN would upset the sort)
    std::sort(v, v + 3, [](const Vertex* a, const Vertex* b) { return a->y < b->y; });
    float y0 = v[0]->y, y2 = v[2]->y;
    if (!(y2 > y0))
        return; // flat: covers no pixel centre
    // Rows whose centre lies in [y0, y2).
    int rowBegin = firstCentreAtOrAfter(y0, 0, t.height);
    int rowEnd = firstCentreAtOrAfter(y2, 0, t.height);
    std::uint32_t alpha = v0.a;
    std::uint32_t colour = pack(255, v0.r, v0.g, v0.b);
    // Which side the middle vertex is on decides which edges bound each row.
    float midY = v[1]->y;
    for (int row = rowBegin; row < rowEnd; ++row) {
        double yc = row + 0.5;
        double xa = edgeX(v[0]->x, v[0]->y, v[2]->x, v[2]->y, yc);
        double xb = yc < midY ? edgeX(v[0]->x, v[0]->y, v[1]->x, v[1]->y, yc)
                              : edgeX(v[1]->x, v[1]->y, v[2]->x, v[2]->y, yc);
        if (xa > xb)
            std::swap(xa, xb);
        // Columns whose centre lies in [xa, xb).
        int c0 = firstCentreAtOrAfter(xa, 0, t.width);
        int c1 = firstCentreAtOrAfter(xb, 0, t.width);
        if (c1 <= c0)
            continue;
        std::uint32_t* p = t.pixels + static_cast<std::ptrdiff_t>(row) * t.pitch + c0;
        if (alpha == 255)
            std::fill_n(p, c1 - c0, colour);
        else
            blendSpan(p, c1 - c0, colour, alpha);
    }
}

} // namespace

void rasterClear(const RasterTarget& t, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint32_t c = pack(255, r, g, b);
    for (int y = 0; y < t.height; ++y)
        std::fill_n(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch, t.width, c);
}

bool rasterFlatTriangles(const RasterTarget& t, const Vertex* vertices, int vertexCount,
                         const int* indices, int indexCount) {
    for (int i = 0; i + 2 < indexCount; i += 3)
        for (int k = 0; k < 3; ++k) {
            int ix = indices[i + k];
            if (ix < 0 || ix >= vertexCount)
                return false;
            if (!sameColour(vertices[indices[i]], vertices[ix]))
                return false;
        }
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const Vertex& a = vertices[indices[i]];
        if (a.a == 0)
            continue;
        fillTriangle(t, a, vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
    return true;
}

} // namespace engine
