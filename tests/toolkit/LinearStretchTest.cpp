// The linear stretch writes the very bytes SDL's plain (not vectorised)
// linear stretch writes, growing and shrinking, at every edge case of the
// filter's reach, for any row pitch; sizes it does not take are refused,
// not guessed at.
//
// SDL's vector forms, which the tests' machine runs, round once where the
// plain loop rounds twice. Along one axis both round alike, and the plain
// loop is one axis after the other, so SDL itself gives the bytes to match:
// a stretch down, then one across.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "toolkit/render/LinearStretch.h"

using namespace tk;

namespace {

struct Size {
    int srcW, srcH, dstW, dstH;
};

// Noise, so that every byte of every pixel weighs in; alpha too.
SDL_Surface* noise(int w, int h, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = std::uint32_t(random());
    }
    return s;
}

class LinearStretchMatchesSdl : public testing::TestWithParam<Size> {};

SDL_Surface* sdlStretch(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(SDL_SoftStretchLinear(src, nullptr, out, nullptr), 0) << SDL_GetError();
    return out;
}

TEST_P(LinearStretchMatchesSdl, ByteForByte) {
    const Size z = GetParam();
    SDL_Surface* src = noise(z.srcW, z.srcH, unsigned(z.srcW * 31 + z.dstH));
    SDL_Surface* down = sdlStretch(src, z.srcW, z.dstH);
    SDL_Surface* want = sdlStretch(down, z.dstW, z.dstH);
    // A wider row than the pixels need, so that a pitch taken for a width shows.
    const int stride = z.dstW + 3;
    std::vector<std::uint32_t> got(std::size_t(stride) * z.dstH, 0xDEADBEEFu);
    ASSERT_TRUE(stretchLinear(static_cast<const std::uint32_t*>(src->pixels), z.srcW, z.srcH, src->pitch,
                              got.data(), z.dstW, z.dstH, stride * 4));
    int wrong = 0;
    for (int y = 0; y < z.dstH; ++y) {
        const auto* w = reinterpret_cast<const std::uint32_t*>(static_cast<Uint8*>(want->pixels) + y * want->pitch);
        const std::uint32_t* g = got.data() + std::size_t(y) * stride;
        for (int x = 0; x < z.dstW; ++x)
            if (g[x] != w[x] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << g[x] << " instead of " << w[x];
        // What lies past the row's pixels is not written.
        for (int x = z.dstW; x < stride; ++x) ASSERT_EQ(g[x], 0xDEADBEEFu);
    }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(want);
    SDL_FreeSurface(down);
    SDL_FreeSurface(src);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LinearStretchMatchesSdl,
                         testing::Values(Size{96, 208, 108, 234},   // the phone's background, by a tenth
                                         Size{108, 234, 96, 208},   // shrinking a little
                                         Size{300, 90, 37, 11},     // shrinking a lot: most columns unread
                                         Size{1, 1, 5, 3},          // one pixel everywhere
                                         Size{1, 7, 4, 9},          // one column
                                         Size{7, 1, 3, 2},          // one row
                                         Size{2, 2, 64, 64},        // all edges, no middle
                                         Size{17, 13, 17, 29},      // one axis the same
                                         Size{640, 3, 641, 5}));    // a step just under one

TEST(LinearStretch, RefusesSizesItCannotPosition) {
    std::uint32_t px[4] = {};
    for (Size z : {Size{0, 1, 1, 1}, Size{1, 1, 1, 0}, Size{-2, 1, 1, 1}, Size{32768, 1, 1, 1},
                   Size{1, 1, 1, 40000}}) {
        EXPECT_FALSE(stretchLinear(px, z.srcW, z.srcH, 4, px, z.dstW, z.dstH, 4))
            << z.srcW << "x" << z.srcH << " to " << z.dstW << "x" << z.dstH;
    }
}

}  // namespace
