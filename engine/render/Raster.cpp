#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

inline std::uint32_t pack(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

inline bool sameColour(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// One edge of a scan, taken top to bottom so that two triangles sharing it compute the very
// same x on every row. The slope is worked out once per edge rather than divided out on
// every row. x starts from the end nearer to the row: from a vertex far off screen (a body
// flung away) the row's offset would vanish in the rounding. In double, where such a product
// stays finite.
struct Edge {
    double ax = 0, ay = 0, bx = 0, by = 0, slope = 0;

    Edge() = default;
    Edge(const Vertex& p, const Vertex& q) : ax(p.x), ay(p.y), bx(q.x), by(q.y) {
        if (ay > by)
            std::swap(ax, bx), std::swap(ay, by);
        // Only rows strictly between the ends are ever asked for, so by > ay where it counts.
        slope = by > ay ? (bx - ax) / (by - ay) : 0;
    }
    double x(double y) const {
        if (y - ay <= by - y)
            return ax + (y - ay) * slope;
        return bx + (y - by) * slope;
    }
};

// The first pixel whose centre is at or past `edge`, kept within [lo, hi]. The range tests
// come before the conversion: a NaN or a coordinate far off screen must never reach the
// cast, where it would be undefined. Within the range the value is positive, so truncation
// rounds down and one compare makes it round up, with no call to ceil.
inline int firstCentreAtOrAfter(double edge, int lo, int hi) {
    double v = edge - 0.5;
    if (!(v > lo)) // also NaN
        return lo;
    if (v > hi - 1)
        return hi;
    int t = static_cast<int>(v);
    return t + (t < v);
}

// Opaque spans, sixteen pixels a turn: the compiler makes four 16-byte stores of each turn,
// where a loop of one store a turn is held back by its own counting.
inline void fillSpan(std::uint32_t* p, int n, std::uint32_t colour) {
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            p[i + k] = colour;
    for (; i < n; ++i)
        p[i] = colour;
}

// x / 255, exact for every x below 65535 (the blend's sums stay under 65153), with no
// division: the blend's loop becomes vector code.
inline std::uint32_t div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

void blendSpan(std::uint32_t* p, int n, std::uint32_t colour, std::uint32_t alpha) {
    // dst = src * a + dst * (1 - a), the renderer's usual blend; 8-bit fixed point. Every
    // channel sums the source's share, the destination's and 127 for the rounding; alpha's
    // source share is a whole 255 * a, which makes it a + (dst.a * (1 - a) + 127) / 255.
    std::uint32_t inv = 255 - alpha;
    std::uint32_t sr = (colour >> 16 & 255) * alpha + 127, sg = (colour >> 8 & 255) * alpha + 127,
                  sb = (colour & 255) * alpha + 127, sa = 255 * alpha + 127;
    int i = 0;
#if defined(__SSE2__)
    // Four pixels a turn, each channel in a 16-bit lane: every sum stays under 65153, and
    // the division by 255 below needs at most 65407, so no lane ever carries into the next.
    // Bit for bit the same as the loop after it, which finishes the span.
    auto lane = [](std::uint32_t v) { return static_cast<short>(static_cast<std::uint16_t>(v)); };
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i inv16 = _mm_set1_epi16(lane(inv));
    // Memory order of a pixel: blue, green, red, alpha.
    const __m128i src = _mm_setr_epi16(lane(sb), lane(sg), lane(sr), lane(sa), lane(sb), lane(sg),
                                       lane(sr), lane(sa));
    auto blendTwo = [&](__m128i d) {
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, inv16), src);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = blendTwo(_mm_unpacklo_epi8(d, zero));
        __m128i hi = blendTwo(_mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t d = p[i];
        std::uint32_t r = div255(sr + (d >> 16 & 255) * inv);
        std::uint32_t g = div255(sg + (d >> 8 & 255) * inv);
        std::uint32_t b = div255(sb + (d & 255) * inv);
        std::uint32_t a = div255(sa + (d >> 24) * inv);
        p[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

inline void fillRowSpan(const RasterTarget& t, int row, int c0, int c1, std::uint32_t colour,
                        std::uint32_t alpha) {
    std::uint32_t* p = t.pixels + static_cast<std::ptrdiff_t>(row) * t.pitch + c0;
    if (alpha == 255)
        fillSpan(p, c1 - c0, colour);
    else
        blendSpan(p, c1 - c0, colour, alpha);
}

// The rows a triangle covers, each with the columns whose centres lie inside it:
// span(row, c0, c1) for every row with c1 > c0. `v` is sorted by y here.
template <class Span>
void forEachTriangleSpan(const RasterTarget& t, const Vertex* v[3], Span span) {
    std::sort(v, v + 3, [](const Vertex* a, const Vertex* b) { return a->y < b->y; });
    float y0 = v[0]->y, y2 = v[2]->y;
    if (!(y2 > y0))
        return; // flat: covers no pixel centre
    // Rows whose centre lies in [y0, y2).
    int rowBegin = firstCentreAtOrAfter(y0, 0, t.height);
    int rowEnd = firstCentreAtOrAfter(y2, 0, t.height);
    // Which side the middle vertex is on decides which edges bound each row.
    float midY = v[1]->y;
    const Edge longEdge(*v[0], *v[2]), upper(*v[0], *v[1]), lower(*v[1], *v[2]);
    for (int row = rowBegin; row < rowEnd; ++row) {
        double yc = row + 0.5;
        double xa = longEdge.x(yc);
        double xb = yc < midY ? upper.x(yc) : lower.x(yc);
        if (xa > xb)
            std::swap(xa, xb);
        // Columns whose centre lies in [xa, xb).
        int c0 = firstCentreAtOrAfter(xa, 0, t.width);
        int c1 = firstCentreAtOrAfter(xb, 0, t.width);
        if (c1 > c0)
            span(row, c0, c1);
    }
}

void fillTriangle(const RasterTarget& t, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    const Vertex* v[3] = {&v0, &v1, &v2};
    for (const Vertex* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return; // broken: nothing sensible to cover (and NaN would upset the sort)
    std::uint32_t alpha = v0.a;
    std::uint32_t colour = pack(255, v0.r, v0.g, v0.b);
    forEachTriangleSpan(
        t, v, [&](int row, int c0, int c1) { fillRowSpan(t, row, c0, c1, colour, alpha); });
}

// ceil(v) as a pixel index within [lo, hi]; NaN reads as lo, and huge values never reach
// the int conversion.
inline int ceilWithin(float v, int lo, int hi) {
    if (!(v > static_cast<float>(lo)))
        return lo;
    if (!(v < static_cast<float>(hi)))
        return hi;
    int t = static_cast<int>(v); // v > 0 here: rounds down
    return t + (t < v);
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
    int a = top, aNext = top + 1 == n ? 0 : top + 1;
    int b = top, bNext = top == 0 ? n - 1 : top - 1;
    Edge edgeA(*v[a], *v[aNext]), edgeB(*v[b], *v[bNext]);
    for (int row = rowBegin; row < rowEnd; ++row) {
        float yc = static_cast<float>(row) + 0.5f;
        if (aNext != bottom && v[aNext]->y <= yc) {
            do
                a = aNext, aNext = aNext + 1 == n ? 0 : aNext + 1;
            while (aNext != bottom && v[aNext]->y <= yc);
            edgeA = Edge(*v[a], *v[aNext]);
        }
        if (bNext != bottom && v[bNext]->y <= yc) {
            do
                b = bNext, bNext = bNext == 0 ? n - 1 : bNext - 1;
            while (bNext != bottom && v[bNext]->y <= yc);
            edgeB = Edge(*v[b], *v[bNext]);
        }
        float xa = static_cast<float>(edgeA.x(yc));
        float xb = static_cast<float>(edgeB.x(yc));
        if (xa > xb)
            std::swap(xa, xb);
        int c0 = ceilWithin(xa - 0.5f, 0, t.width);
        int c1 = ceilWithin(xb - 0.5f, 0, t.width);
        if (c1 > c0)
            fillRowSpan(t, row, c0, c1, colour, alpha);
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

// Blends one pixel of its own colour and alpha over the destination, as blendSpan does.
inline std::uint32_t blendPixel(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                std::uint32_t alpha) {
    std::uint32_t inv = 255 - alpha;
    return div255(255 * alpha + 127 + (d >> 24) * inv) << 24 |
           div255(r * alpha + 127 + (d >> 16 & 255) * inv) << 16 |
           div255(g * alpha + 127 + (d >> 8 & 255) * inv) << 8 |
           div255(b * alpha + 127 + (d & 255) * inv);
}

// A texel index along one axis: the texel under coordinate c (in texels), kept within the
// texture; NaN and far-off values never reach the int conversion.
inline int texelWithin(double c, int size) {
    if (!(c >= 1))
        return 0;
    if (!(c < size))
        return size - 1;
    return static_cast<int>(c);
}

constexpr double kJustInside = 1e-3; // of a pixel

inline bool nearOne(double texelsPerPixel) {
    return texelsPerPixel > 0.8 && texelsPerPixel < 1.25;
}

// A corner moved onto the nearest pixel corner (where floats still hold fractions).
inline float onWholePixel(float c) {
    return std::fabs(c) < 1e7f ? std::floor(c + 0.5f) : c;
}

void textureTriangle(const RasterTarget& t, const RasterTexture& tex, const Vertex& c0,
                     const Vertex& c1, const Vertex& c2) {
    for (const Vertex* p : {&c0, &c1, &c2})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->u) ||
            !std::isfinite(p->v))
            return;
    // Corners on whole pixels: a picture drawn at about its own size (text is) keeps its
    // rows and columns of texels on rows and columns of pixels, crisp, as a blit does.
    Vertex v0 = c0, v1 = c1, v2 = c2;
    for (Vertex* p : {&v0, &v1, &v2})
        p->x = onWholePixel(p->x), p->y = onWholePixel(p->y);
    const Vertex* v[3] = {&v0, &v1, &v2};
    // Texture coordinates in texels as an affine function of the screen point.
    double ax = v0.x, ay = v0.y, bx = v1.x - ax, by = v1.y - ay, cx = v2.x - ax, cy = v2.y - ay;
    double det = bx * cy - cx * by;
    if (!(std::fabs(det) > 1e-9))
        return; // no area: covers no pixel centre
    double w = tex.width, h = tex.height;
    double u0 = v0.u * w, du1 = v1.u * w - u0, du2 = v2.u * w - u0;
    double t0 = v0.v * h, dt1 = v1.v * h - t0, dt2 = v2.v * h - t0;
    double dudx = (du1 * cy - du2 * by) / det, dudy = (du2 * bx - du1 * cx) / det;
    double dtdx = (dt1 * cy - dt2 * by) / det, dtdy = (dt2 * bx - dt1 * cx) / det;
    // Where in each pixel the texture is read: the centre, but for an upright picture drawn
    // within a quarter of its own size (text is made a little taller than asked, then drawn
    // to the asked size) the pixel's edge on the side where the texture starts, as a blit
    // steps through it: read at the centres, thin letters lose rows and columns in their
    // middle instead of one now and then.
    double sampleX = 0.5, sampleY = 0.5;
    if (dudy == 0 && dtdx == 0 && nearOne(std::fabs(dudx)) && nearOne(std::fabs(dtdy))) {
        // Just inside the edge, so a texel boundary on it never rounds the wrong way.
        sampleX = dudx > 0 ? kJustInside : 1 - kJustInside;
        sampleY = dtdy > 0 ? kJustInside : 1 - kJustInside;
    }

    const std::uint32_t tr = v0.r, tg = v0.g, tb = v0.b, ta = v0.a;
    forEachTriangleSpan(t, v, [&](int row, int c0, int c1) {
        std::uint32_t* p = t.pixels + static_cast<std::ptrdiff_t>(row) * t.pitch;
        double px = c0 + sampleX - ax, py = row + sampleY - ay;
        double u = u0 + dudx * px + dudy * py, tv = t0 + dtdx * px + dtdy * py;
        for (int c = c0; c < c1; ++c, u += dudx, tv += dtdx) {
            std::uint32_t texel =
                tex.texels[static_cast<std::ptrdiff_t>(texelWithin(tv, tex.height)) * tex.pitch +
                           texelWithin(u, tex.width)];
            std::uint32_t alpha = div255((texel >> 24) * ta + 127);
            if (alpha == 0)
                continue; // most of a line of text is the space around its letters
            std::uint32_t r = div255((texel >> 16 & 255) * tr + 127);
            std::uint32_t g = div255((texel >> 8 & 255) * tg + 127);
            std::uint32_t b = div255((texel & 255) * tb + 127);
            p[c] = alpha == 255 ? pack(255, static_cast<std::uint8_t>(r),
                                       static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b))
                                : blendPixel(p[c], r, g, b, alpha);
        }
    });
}

bool validFlatBatch(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    for (int i = 0; i + 2 < indexCount; i += 3)
        for (int k = 0; k < 3; ++k) {
            int ix = indices[i + k];
            if (ix < 0 || ix >= vertexCount)
                return false;
            if (!sameColour(vertices[indices[i]], vertices[ix]))
                return false;
        }
    return true;
}

} // namespace

bool rasterTexturedTriangles(const RasterTarget& t, const RasterTexture& texture,
                             const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
    if (!texture.texels || texture.width <= 0 || texture.height <= 0 ||
        texture.pitch < texture.width)
        return false;
    if (!validFlatBatch(vertices, vertexCount, indices, indexCount))
        return false;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const Vertex& a = vertices[indices[i]];
        if (a.a != 0)
            textureTriangle(t, texture, a, vertices[indices[i + 1]], vertices[indices[i + 2]]);
    }
    return true;
}

void rasterClear(const RasterTarget& t, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint32_t c = pack(255, r, g, b);
    if (t.pitch == t.width) {
        fillSpan(t.pixels, t.width * t.height, c);
        return;
    }
    for (int y = 0; y < t.height; ++y)
        fillSpan(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch, t.width, c);
}

bool rasterFlatTriangles(const RasterTarget& t, const Vertex* vertices, int vertexCount,
                         const int* indices, int indexCount) {
    if (!validFlatBatch(vertices, vertexCount, indices, indexCount))
        return false;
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
