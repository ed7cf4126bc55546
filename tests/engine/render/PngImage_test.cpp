// PNG reading and writing: what is written reads back pixel for pixel, alpha included, and
// broken or oversized files are refused with a reason instead of a surface.
#include "engine/render/PngImage.h"

#include "tests/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace engine;

namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CRC that PNG chunks carry (bit by bit; a few bytes only).
unsigned long chunkCrc(const unsigned char* p, std::size_t n) {
    unsigned long c = 0xffffffffUL;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320UL ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffUL;
}

Uint32& pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

} // namespace

TEST(PngImage, WrittenPixelsReadBackWithTheirAlpha) {
    // An ARGB surface, as the screen's, with a pitch wider than its rows.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(src, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pixelAt(src, x, y) = SDL_MapRGBA(src->format, Uint8(x * 50), Uint8(y * 90),
                                             Uint8(200 - x * 10), Uint8(255 - x * 60));
    TempDir dir("rb-png-test");
    std::string path = (dir.path() / "p.png").string();
    std::string error;
    ASSERT_TRUE(savePng(src, path, error)) << error;

    SDL_Surface* back = loadPngFile(path, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->w, 5);
    EXPECT_EQ(back->h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            Uint8 r, g, b, a, r2, g2, b2, a2;
            SDL_GetRGBA(pixelAt(src, x, y), src->format, &r, &g, &b, &a);
            SDL_GetRGBA(pixelAt(back, x, y), back->format, &r2, &g2, &b2, &a2);
            EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({r2, g2, b2, a2}))
                << "at " << x << "," << y;
        }
    SDL_FreeSurface(back);

    // The same file through memory, as the window icon is read.
    std::vector<unsigned char> bytes = readAll(path);
    back = loadPng(bytes.data(), bytes.size(), error);
    ASSERT_NE(back, nullptr) << error;
    SDL_FreeSurface(back);

    // Cut short, it is refused, with libpng's reason.
    error.clear();
    EXPECT_EQ(loadPng(bytes.data(), bytes.size() / 2, error), nullptr);
    EXPECT_FALSE(error.empty());
    SDL_FreeSurface(src);
}

TEST(PngImage, WhatIsNotAReadablePngIsRefusedWithAReason) {
    std::string error;
    const unsigned char text[] = "GIF89a not a png at all";
    EXPECT_EQ(loadPng(text, sizeof text, error), nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_EQ(loadPngFile("/nonexistent/rb/none.png", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/rb/none.png"), std::string::npos) << error;

    // A header claiming a picture wider than any the game would draw is not allocated.
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    TempDir dir("rb-png-test");
    std::string path = (dir.path() / "w.png").string();
    ASSERT_TRUE(savePng(wide, path, error)) << error;
    SDL_FreeSurface(wide);
    std::vector<unsigned char> bytes = readAll(path);
    // IHDR's width sits at bytes 16..19, big-endian, and its CRC (over the type and the
    // data) at 29..32.
    const unsigned width = kMaxPngSide + 1;
    for (int k = 0; k < 4; ++k)
        bytes[16 + k] = (width >> (24 - 8 * k)) & 255;
    const unsigned long crc = chunkCrc(bytes.data() + 12, 17);
    for (int k = 0; k < 4; ++k)
        bytes[29 + k] = (crc >> (24 - 8 * k)) & 255;
    error.clear();
    EXPECT_EQ(loadPng(bytes.data(), bytes.size(), error), nullptr);
    EXPECT_NE(error.find("16384"), std::string::npos) << error;

    // A folder that does not exist cannot be written to.
    SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    error.clear();
    EXPECT_FALSE(savePng(one, "/nonexistent/rb/out.png", error));
    EXPECT_FALSE(error.empty());
    SDL_FreeSurface(one);
}
