/*
 * Writes picture pixels straight into the memory of the surface the SDL software renderer also
 * draws to. A target has to be set first; pixelsFor then says whether a texture can go this way
 * and yields the pixels that copy or copyDoubled take. Both cut the destination to what shows,
 * flush SDL's queue and only then write, moving the source start by as much as the cut took off.
 * Neither checks for a null target itself.
 */
#include "toolkit/render/DirectCopy.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>

#include "toolkit/render/Halved.h"

namespace tk {

void DirectCopy::drawInto(SDL_Surface* target) {
    m_target = target && target->format->format == SDL_PIXELFORMAT_RGB888 ? target : nullptr;
}

bool DirectCopy::pixelsFor(SDL_Texture* texture, float x, float y, const void*& pixels, int& pitch) const {
    Uint32 format = 0;
    // The order matters: the target is tested before sdlMapsPixelsAsIs reads its size, and the
    // lock comes last, so a refusal by an earlier test leaves nothing to unlock.
    bool direct = m_target && x == std::floor(x) && y == std::floor(y) && sdlMapsPixelsAsIs() &&
                  SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 &&
                  format == SDL_PIXELFORMAT_ARGB8888 &&
                  SDL_LockTexture(texture, nullptr, const_cast<void**>(&pixels), &pitch) == 0;
    if (direct) SDL_UnlockTexture(texture);
    return direct;
}

bool DirectCopy::sdlMapsPixelsAsIs() const {
    SDL_Rect view;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(m_sdl, &view);
    SDL_RenderGetScale(m_sdl, &sx, &sy);
    return view.x == 0 && view.y == 0 && view.w == m_target->w && view.h == m_target->h && sx == 1 && sy == 1;
}

blend::Mode DirectCopy::blendOf(SDL_Texture* texture) {
    // Stays in force if the query fails, so such a texture is blended rather than copied straight.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    return mode == SDL_BLENDMODE_NONE ? blend::Mode::Straight : blend::Mode::Blend;
}

bool DirectCopy::shownPart(const SDL_Rect& to, SDL_Rect& shown) const {
    // Cut to the clip (which the software renderer would apply) and to the
    // target.
    SDL_Rect bounds{0, 0, m_target->w, m_target->h}, clip;
    if (SDL_RenderIsClipEnabled(m_sdl)) {
        SDL_RenderGetClipRect(m_sdl, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return false;
    }
    return SDL_IntersectRect(&to, &bounds, &shown);
}

void DirectCopy::copyDoubled(const void* pixels, int pitch, int halfWidth, int halfHeight, const SDL_Rect& from, int x,
                             int y) {
    SDL_Rect shown;
    if (!shownPart({x, y, from.w, from.h}, shown)) return;
    // Drawing still queued in SDL would otherwise run later and land over these pixels.
    SDL_RenderFlush(m_sdl);
    // The picture column at the left edge of what shows: with from.x 10 and x -3 cut to 0, it is
    // 13.
    const int x0 = from.x + shown.x - x;
    auto into = [&](int row) {
        return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(m_target->pixels) +
                                                std::ptrdiff_t(shown.y + row) * m_target->pitch) +
               shown.x;
    };
    const int top = from.y + shown.y - y;
    int row = 0;
    // Rows in pairs that lie between the same two rows of the half.
    if ((top & 1) == 0 && shown.h > 0) {
        // An even row shares its two half rows with the odd row above it, so it goes alone and
        // pairs start on odd rows. With top 4 and four rows showing, 4 goes alone, 5 and 6
        // together, and 7 alone below.
        halved::doubledRow(pixels, pitch, halfWidth, halfHeight, top, x0, x0 + shown.w, into(0), m_scratch);
        row = 1;
    }
    for (; row + 1 < shown.h; row += 2)
        halved::doubledRows(pixels, pitch, halfWidth, halfHeight, top + row, x0, x0 + shown.w, into(row), into(row + 1),
                            m_scratch);
    if (row < shown.h)
        halved::doubledRow(pixels, pitch, halfWidth, halfHeight, top + row, x0, x0 + shown.w, into(row), m_scratch);
}

void DirectCopy::copy(const void* pixels, int pitch, const SDL_Rect& from, int x, int y, SDL_Texture* texture,
                      Color4B mod) {
    // The source is cut as the target is.
    SDL_Rect to{x, y, from.w, from.h}, shown;
    if (!shownPart(to, shown)) return;
    // Whatever the software renderer still has queued lands first.
    SDL_RenderFlush(m_sdl);
    const auto* src = static_cast<const Uint8*>(pixels) + std::ptrdiff_t(from.y + shown.y - y) * pitch +
                      std::ptrdiff_t(from.x + shown.x - x) * 4;
    auto* dst = static_cast<Uint8*>(m_target->pixels) + std::ptrdiff_t(shown.y) * m_target->pitch +
                std::ptrdiff_t(shown.x) * 4;
    blend::copy(src, pitch, dst, m_target->pitch, shown.w, shown.h, blendOf(texture), mod);
}

}  // namespace tk
