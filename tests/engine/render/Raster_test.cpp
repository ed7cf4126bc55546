#include "engine/render/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace engine;

namespace {

constexpr int kW = 32, kH = 24;
constexpr std::uint32_t kBackground = 0xff000000u, kRed = 0xffff0000u;

struct Canvas {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kW * kH, kBackground);
    RasterTarget target{pixels.data(), kW, kH, kW};

    // Fills one red triangle; returns how many pixels it covered.
    int fill(float ax, float ay, float bx, float by, float cx, float cy) {
        Vertex v[3];
        v[0].x = ax, v[0].y = ay, v[1].x = bx, v[1].y = by, v[2].x = cx, v[2].y = cy;
        for (Vertex& p : v)
            p.g = p.b = 0;
        const int idx[3] = {0, 1, 2};
        EXPECT_TRUE(rasterFlatTriangles(target, v, 3, idx, 3));
        int n = 0;
        for (std::uint32_t p : pixels)
            n += p == kRed;
        return n;
    }
    std::uint32_t at(int x, int y) const { return pixels[y * kW + x]; }
};

} // namespace

// Bodies flung far away or broken by a division reach the rasteriser as huge or NaN
// coordinates: they must draw what is on screen of them, or nothing, and never convert an
// out-of-range float to int (the sanitizer build checks that).
TEST(Raster, NanAndFarOffCoordinatesDrawOnlyWhatIsOnScreen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 1e30f, max = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        float ax, ay, bx, by, cx, cy;
        int covered; // -1: some, but not the whole image
    } cases[] = {
        {"NaN x", nan, 2, 20, 2, 10, 20, 0},
        {"NaN y", 2, nan, 20, 2, 10, 20, 0},
        {"all NaN", nan, nan, nan, nan, nan, nan, 0},
        {"infinite", -inf, 0, inf, 0, 0, inf, 0},
        {"covers everything from far away", -big, -big, big, -big, 0, big, kW * kH},
        {"float max", -max, -max, max, -max, 0, max, kW * kH},
        {"one far corner", 2, 2, 20, 2, big, big, -1},
        {"one far corner below", 2, 20, 20, 20, -big, -big, -1},
        {"thin sliver far above", 0, big, 1, big, 0.5f, 2 * big, 0},
        {"far left of the image", -big, 0, -big / 2, 10, -big, 20, 0},
        {"huge width between two row centres", -big, 10.6f, big, 10.6f, 0, 10.9f, 0},
        {"huge width over one row centre", -big, 10.4f, big, 10.4f, 0, 10.6f, kW},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        int n = canvas.fill(c.ax, c.ay, c.bx, c.by, c.cx, c.cy);
        if (c.covered >= 0)
            EXPECT_EQ(n, c.covered) << c.name;
        else
            EXPECT_TRUE(n > 0 && n < kW * kH) << c.name << ": " << n;
    }
}

TEST(Raster, OneFarCornerStillFillsTheRightSideOfTheNearEdge) {
    Canvas canvas;
    canvas.fill(2, 2, 20, 2, 1e30f, 1e30f);
    EXPECT_EQ(canvas.at(10, 3), kRed) << "inside, just above the near edge";
    EXPECT_EQ(canvas.at(10, 1), kBackground) << "below the near edge";
    EXPECT_EQ(canvas.at(1, 10), kBackground) << "left of the edge towards the far corner";
}

namespace {

// A box of one colour from column x0 to x1 (pixel edges) over rows y0..y1.
void fillBox(Canvas& c, float x0, float x1, float y0, float y1, std::uint8_t r, std::uint8_t g,
             std::uint8_t b, std::uint8_t a) {
    Vertex v[4];
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i], v[i].y = ys[i];
        v[i].r = r, v[i].g = g, v[i].b = b, v[i].a = a;
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(rasterFlatTriangles(c.target, v, 4, idx, 6));
}

} // namespace

// Spans are filled many pixels at a time with the rest one by one: every width, wherever it
// starts, covers its own columns and not one more.
TEST(Raster, OpaqueSpansOfEveryWidthCoverExactlyTheirColumns) {
    for (int x0 : {0, 3}) {
        for (int width = 1; x0 + width <= kW; ++width) {
            Canvas c;
            fillBox(c, static_cast<float>(x0), static_cast<float>(x0 + width), 2, 3, 255, 0, 0,
                    255);
            for (int x = 0; x < kW; ++x) {
                bool inside = x >= x0 && x < x0 + width;
                ASSERT_EQ(c.at(x, 2), inside ? kRed : kBackground)
                    << "start " << x0 << ", width " << width << ", column " << x;
                ASSERT_EQ(c.at(x, 1), kBackground);
                ASSERT_EQ(c.at(x, 3), kBackground);
            }
        }
    }
}

// Half-transparent spans are blended several pixels at a time with the rest one by one; both
// must give the renderer's blend to the bit, for every width and over any destination.
TEST(Raster, BlendedSpansMatchTheBlendExactlyOverAnyDestination) {
    auto reference = [](std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
        auto mix = [&](int shift) {
            std::uint32_t s = src >> shift & 255, d = dst >> shift & 255;
            return (s * a + d * (255 - a) + 127) / 255;
        };
        std::uint32_t alpha = a + ((dst >> 24) * (255 - a) + 127) / 255;
        return alpha << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
    };
    const std::uint32_t src = 0x00c8287fu; // r 200, g 40, b 127
    for (std::uint32_t a : {1u, 64u, 127u, 128u, 200u, 254u}) {
        for (int width : {1, 3, 4, 5, 8, 13, kW}) {
            Canvas c;
            // Destinations of every kind: dark, light, half-transparent, saturated.
            std::uint32_t seed = 12345;
            for (std::uint32_t& p : c.pixels) {
                seed = seed * 1664525u + 1013904223u;
                p = seed;
            }
            std::vector<std::uint32_t> before = c.pixels;
            fillBox(c, 0, static_cast<float>(width), 5, 6, 200, 40, 127,
                    static_cast<std::uint8_t>(a));
            for (int x = 0; x < kW; ++x) {
                std::uint32_t was = before[5 * kW + x];
                std::uint32_t want = x < width ? reference(was, src, a) : was;
                ASSERT_EQ(c.at(x, 5), want) << "alpha " << a << ", width " << width << ", column "
                                            << x << ", over " << std::hex << was;
            }
            ASSERT_EQ(c.at(0, 4), before[4 * kW]);
        }
    }
}

TEST(Raster, ClearFillsEveryRowAndLeavesThePaddingBetweenRows) {
    const int pitch = kW + 3;
    std::vector<std::uint32_t> pixels(pitch * kH, 0x12345678u);
    RasterTarget t{pixels.data(), kW, kH, pitch};
    rasterClear(t, 10, 20, 30);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < pitch; ++x)
            ASSERT_EQ(pixels[y * pitch + x], x < kW ? 0xff0a141eu : 0x12345678u)
                << "row " << y << ", column " << x;
}

namespace {

// A quad over pixels x0..x1, y0..y1 with texture coordinates u0..u1, v0..v1, in one tint.
bool textureQuad(Canvas& c, const RasterTexture& tex, float x0, float y0, float x1, float y1,
                 float u0, float u1, Vertex tint) {
    Vertex v[4];
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        v[i] = tint;
        v[i].x = xs[i], v[i].y = ys[i], v[i].u = us[i], v[i].v = vs[i];
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    return rasterTexturedTriangles(c.target, tex, v, 4, idx, 6);
}

} // namespace

// Text and images: each pixel takes the texel under its centre, tinted, and blends by the
// texel's alpha; a texel with none leaves the pixel as it was.
TEST(Raster, TexturedQuadsSampleTheTexelUnderEachPixelCentre) {
    // Two rows of four texels: opaque white, opaque red, clear, half-transparent white.
    const std::uint32_t texels[8] = {0xffffffffu, 0xffff0000u, 0x00ffffffu, 0x80ffffffu,
                                     0xffffffffu, 0xffff0000u, 0x00ffffffu, 0x80ffffffu};
    RasterTexture tex{texels, 4, 2, 4};
    Vertex white; // the vertex default is opaque white: no tint
    // Twice the texture's size: every texel covers two by two pixels.
    {
        Canvas c;
        ASSERT_TRUE(textureQuad(c, tex, 4, 2, 12, 6, 0, 1, white));
        for (int y = 2; y < 6; ++y) {
            EXPECT_EQ(c.at(4, y), 0xffffffffu);
            EXPECT_EQ(c.at(5, y), 0xffffffffu);
            EXPECT_EQ(c.at(6, y), kRed);
            EXPECT_EQ(c.at(8, y), kBackground) << "a clear texel draws nothing";
            EXPECT_EQ(c.at(10, y), 0xff808080u) << "half white over black";
            EXPECT_EQ(c.at(3, y), kBackground);
            EXPECT_EQ(c.at(12, y), kBackground);
        }
        EXPECT_EQ(c.at(4, 1), kBackground);
        EXPECT_EQ(c.at(4, 6), kBackground);
    }
    // u running backwards mirrors the picture; a tint multiplies it.
    {
        Canvas c;
        Vertex green = white;
        green.r = 0, green.b = 0;
        ASSERT_TRUE(textureQuad(c, tex, 0, 0, 8, 4, 1, 0, green));
        EXPECT_EQ(c.at(7, 1), 0xff00ff00u) << "the white texel, now on the right, tinted green";
        EXPECT_EQ(c.at(5, 1), 0xff000000u) << "red tinted green is black";
        EXPECT_EQ(c.at(0, 1), 0xff008000u);
    }
    // Corners of different colours are left to the caller; broken coordinates draw nothing.
    {
        Canvas c;
        Vertex v[3];
        v[0].x = 0, v[1].x = 10, v[2].y = 10;
        v[2].r = 0;
        const int idx[3] = {0, 1, 2};
        EXPECT_FALSE(rasterTexturedTriangles(c.target, tex, v, 3, idx, 3));
        v[2].r = 255;
        v[1].u = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE(rasterTexturedTriangles(c.target, tex, v, 3, idx, 3));
        v[1].u = 1e30f;
        v[2].v = -1e30f;
        EXPECT_TRUE(rasterTexturedTriangles(c.target, tex, v, 3, idx, 3));
        EXPECT_FALSE(rasterTexturedTriangles(c.target, RasterTexture{}, v, 3, idx, 3));
    }
}

// Text is made a little larger than the size it is drawn at: an upright picture within a
// quarter of its own size is read at each pixel's edge where the texture starts, as a blit
// steps through it, so it drops a column now and then (here the eighth and the last) and
// keeps both ends; read at the centres, thin letters lose columns in their middle.
TEST(Raster, PicturesNearTheirOwnSizeAreSteppedThroughAsABlit) {
    std::uint32_t texels[32];
    for (int i = 0; i < 32; ++i) // sixteen columns of distinct greys, two rows
        texels[i] = 0xff000000u | (0x0f0f0fu * static_cast<std::uint32_t>(1 + i % 16));
    RasterTexture tex{texels, 16, 2, 16};
    const int want[14] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
    Vertex white;
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "upright");
        Canvas c;
        // Fourteen pixels wide for sixteen texels; corners off the pixel grid are put on it.
        ASSERT_TRUE(textureQuad(c, tex, 2.4f, 3, 16.4f, 5, mirrored ? 1.0f : 0.0f,
                                mirrored ? 0.0f : 1.0f, white));
        for (int x = 0; x < 14; ++x) {
            int column = want[mirrored ? 13 - x : x];
            EXPECT_EQ(c.at(2 + x, 3), texels[column]) << "pixel " << x;
            EXPECT_EQ(c.at(2 + x, 4), texels[16 + column]) << "pixel " << x;
        }
        EXPECT_EQ(c.at(1, 3), kBackground);
        EXPECT_EQ(c.at(16, 3), kBackground);
    }
}
