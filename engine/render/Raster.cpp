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

// x / 255, exact for every x below 65535 (the blend's sums stay under 65153), with no
// division: the blend's loop becomes vector code.
inline std::uint32_t div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

void blendSpan(std::uint32_t* p, int n, std::uint32_t colour, std::uint32_t alpha) {
    // dst = src * a + dst * (1 - a), the renderer's usual blend; 8-bit fixed point.
    std::uint32_t inv = 255 - alpha;
    std::uint32_t sr = (colour >> 16 & 255) * alpha, sg = (colour >> 8 & 255) * alpha,
                  sb = (colour & 255) * alpha;
    for (int i = 0; i < n; ++i) {
        std::uint32_t d = p[i];
        std::uint32_t r = div255(sr + (d >> 16 & 255) * inv + 127);
        std::uint32_t g = div255(sg + (d >> 8 & 255) * inv + 127);
        std::uint32_t b = div255(sb + (d & 255) * inv + 127);
        std::uint32_t a = alpha + div255((d >> 24) * inv + 127);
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

// ceil(v) as a pixel index within [lo, hi]; NaN reads as lo, and huge values never reach
// the int conversion.
inline int ceilWithin(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo)))
        return lo;
    if (!(v < static_cast<float>(hi)))
        return hi;
    return static_cast<int>(std::ceil(v));
}

// Longest outline filled in one scan; a longer fan is filled as several.
constexpr int kMaxOutline = 256;

// True when the outline (either winding) is convex and goes round once: every corner turns
// the same way, and y goes down once and up once. A fan over such an outline covers exactly
// the outline, so it can be filled in one scan.
bool convexOnce(const Vertex* const* v, int n) {
    float turn = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex &p = *v[i], &q = *v[(i + 1) % n], &r = *v[(i + 2) % n];
        float ex = q.x - p.x, ey = q.y - p.y, fx = r.x - q.x, fy = r.y - q.y;
        float c = ex * fy - ey * fx;
        // Corners that are straight within rounding count as neither way.
        if (std::fabs(c) <=
            1e-5f * (std::fabs(ex) + std::fabs(ey)) * (std::fabs(fx) + std::fabs(fy)))
            continue;
        if (turn == 0)
            turn = c;
        else if ((c > 0) != (turn > 0))
            return false;
    }
    int first = 0, last = 0, changes = 0;
    for (int i = 0; i < n; ++i) {
        float dy = v[(i + 1) % n]->y - v[i]->y;
        int dir = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        if (dir == 0)
            continue;
        if (first == 0)
            first = dir;
        else if (dir != last)
            ++changes;
        last = dir;
    }
    if (last != first)
        ++changes;
    return changes <= 2;
}

// Fills a convex outline row by row: on each row, the span between the edge on the way
// down one side and the edge on the other. Edges, rows and columns follow the triangles'
// rules, so the pixels are those the fan's triangles would cover, each once.
void fillConvexOutline(const RasterTarget& t, const Vertex* const* v, int n) {
    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (v[i]->y < v[top]->y)
            top = i;
        if (v[i]->y > v[bottom]->y)
            bottom = i;
    }
    float y0 = v[top]->y, y1 = v[bottom]->y;
    if (!(y1 > y0))
        return;
    int rowBegin = ceilWithin(y0 - 0.5f, 0, t.height);
    int rowEnd = ceilWithin(y1 - 0.5f, 0, t.height);
    std::uint32_t alpha = v[0]->a;
    std::uint32_t colour = pack(255, v[0]->r, v[0]->g, v[0]->b);
    // One side walks forward from the top vertex, the other backward; each holds the edge
    // (from, to) with from.y <= row centre < to.y.
    int a = top, aNext = (top + 1) % n;
    int b = top, bNext = (top + n - 1) % n;
    for (int row = rowBegin; row < rowEnd; ++row) {
        float yc = static_cast<float>(row) + 0.5f;
        while (aNext != bottom && v[aNext]->y <= yc)
            a = aNext, aNext = (aNext + 1) % n;
        while (bNext != bottom && v[bNext]->y <= yc)
            b = bNext, bNext = (bNext + n - 1) % n;
        float xa = edgeX(v[a]->x, v[a]->y, v[aNext]->x, v[aNext]->y, yc);
        float xb = edgeX(v[b]->x, v[b]->y, v[bNext]->x, v[bNext]->y, yc);
        if (xa > xb)
            std::swap(xa, xb);
        int c0 = ceilWithin(xa - 0.5f, 0, t.width);
        int c1 = ceilWithin(xb - 0.5f, 0, t.width);
        if (c1 <= c0)
            continue;
        std::uint32_t* p = t.pixels + static_cast<std::ptrdiff_t>(row) * t.pitch + c0;
        if (alpha == 255)
            std::fill_n(p, c1 - c0, colour);
        else
            blendSpan(p, c1 - c0, colour, alpha);
    }
}

inline bool finite(const Vertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The triangles from `first` that form a fan around one apex (a, b, c), (a, c, d), ...:
// how many, at most enough for kMaxOutline corners.
int fanLength(const int* indices, int first, int indexCount) {
    int apex = indices[first];
    int count = 1;
    for (int i = first + 3; i + 2 < indexCount && count + 2 < kMaxOutline; i += 3, ++count)
        if (indices[i] != apex || indices[i + 1] != indices[i - 1])
            break;
    return count;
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
    // Convex shapes arrive as fans of long thin triangles from one corner; filled as one
    // outline they cost a span per row instead of one per triangle per row.
    const Vertex* outline[kMaxOutline];
    for (int i = 0; i + 2 < indexCount;) {
        const Vertex& a = vertices[indices[i]];
        int fan = fanLength(indices, i, indexCount);
        if (a.a == 0) {
            i += 3 * fan;
            continue;
        }
        if (fan > 1) {
            int n = 0;
            bool ok = true;
            outline[n++] = &a;
            outline[n++] = &vertices[indices[i + 1]];
            for (int k = 0; k < fan; ++k)
                outline[n++] = &vertices[indices[i + 3 * k + 2]];
            for (int k = 0; k < n && ok; ++k)
                ok = finite(*outline[k]);
            if (ok && convexOnce(outline, n)) {
                fillConvexOutline(t, outline, n);
                i += 3 * fan;
                continue;
            }
        }
        for (int end = i + 3 * fan; i < end; i += 3)
            fillTriangle(t, a, vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
    return true;
}

} // namespace engine
