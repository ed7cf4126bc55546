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
