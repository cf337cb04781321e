// The toolkit's own copies onto a software target against SDL's: every
// colour level of every pixel must come out as SDL's software renderer makes
// it, for plain and tinted copies, with and without a fade, over pixels of
// every alpha and random colours beneath.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "toolkit/Blend.h"

using namespace tk;

namespace {

// Each row runs through every alpha, shifted by one from the row above, so
// that every alpha also lands in the last columns of a row, which are not a
// whole group of four.
constexpr int kSize = 256, kWidth = 255;

struct BlendCase {
    const char* name;
    blend::Mode mode;
    Color4B mod;
};

class BlendMatchesSdl : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendMatchesSdl, GivesSdlsSoftwareCopyToTheLastLevel) {
    const BlendCase& c = GetParam();
    std::mt19937 random(17);
    std::vector<std::uint32_t> source(kSize * kSize), beneath(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            source[std::size_t(y) * kSize + x] = (std::uint32_t((x + y) % 256) << 24) | (random() & 0xFFFFFFu);
            beneath[std::size_t(y) * kSize + x] = random() & 0xFFFFFFu;
        }

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(sdl, nullptr);
    SDL_Texture* texture =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kSize, kSize);
    ASSERT_NE(texture, nullptr);
    SDL_UpdateTexture(texture, nullptr, source.data(), kSize * 4);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(static_cast<std::uint8_t*>(target->pixels) + std::ptrdiff_t(y) * target->pitch,
                    &beneath[std::size_t(y) * kSize], kSize * 4);
    SDL_SetTextureBlendMode(texture, c.mode == blend::Mode::Straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, c.mod.r, c.mod.g, c.mod.b);
    SDL_SetTextureAlphaMod(texture, c.mod.a);
    SDL_Rect part{0, 0, kWidth, kSize};
    SDL_RenderCopy(sdl, texture, &part, &part);
    SDL_RenderFlush(sdl);

    std::vector<std::uint32_t> ours = beneath;
    blend::copy(source.data(), kSize * 4, ours.data(), kSize * 4, kWidth, kSize, c.mode, c.mod);

    long differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint32_t sdlPixel =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(target->pixels) +
                                                       std::ptrdiff_t(y) * target->pitch)[x];
            std::uint32_t ourPixel = ours[std::size_t(y) * kSize + x];
            if ((sdlPixel & 0xFFFFFFu) != (ourPixel & 0xFFFFFFu) && differing++ < 3)
                ADD_FAILURE() << "alpha " << (source[std::size_t(y) * kSize + x] >> 24) << " over " << std::hex << beneath[std::size_t(y) * kSize + x]
                              << ": SDL " << (sdlPixel & 0xFFFFFFu) << ", ours " << (ourPixel & 0xFFFFFFu);
        }
    EXPECT_EQ(differing, 0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, BlendMatchesSdl,
    ::testing::Values(BlendCase{"Straight", blend::Mode::Straight, {255, 255, 255, 255}},
                      BlendCase{"Plain", blend::Mode::Blend, {255, 255, 255, 255}},
                      BlendCase{"DarkText", blend::Mode::Blend, {46, 46, 46, 255}},
                      BlendCase{"BlackText", blend::Mode::Blend, {0, 0, 0, 255}},
                      BlendCase{"RedText", blend::Mode::Blend, {172, 30, 70, 255}},
                      BlendCase{"OneChannelOffWhite", blend::Mode::Blend, {255, 255, 254, 255}},
                      BlendCase{"FadedWhite", blend::Mode::Blend, {255, 255, 255, 128}},
                      BlendCase{"FadedTint", blend::Mode::Blend, {70, 66, 148, 77}},
                      BlendCase{"GreyedText", blend::Mode::Blend, {0, 0, 0, 80}},
                      BlendCase{"AlmostOpaque", blend::Mode::Blend, {255, 255, 255, 254}}),
    [](const ::testing::TestParamInfo<BlendCase>& param) { return std::string(param.param.name); });

}  // namespace
