#pragma once
// DirectCopy: our own blending of pictures and text into the offscreen
// software target, instead of SDL's. SDL's tinted copies take its slowest,
// per-pixel generic path; ours (Blend.h) give the same levels, skip the air
// and copy the opaque. Only upright pixel-for-pixel copies of ARGB8888
// textures go this way, onto an XRGB8888 (SDL_PIXELFORMAT_RGB888) surface
// we hold; everything else stays SDL's.
//
// Threading: UI thread only, in step with the SDL renderer it writes
// beside (it flushes that renderer's queue before each copy).
#include <cstdint>
#include <vector>

#include "toolkit/Blend.h"
#include "toolkit/Geometry.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace tk {

class DirectCopy {
public:
    explicit DirectCopy(SDL_Renderer* sdl) : m_sdl(sdl) {}

    // The surface the software renderer behind `sdl` draws into; any other
    // format, or null, stops direct copies.
    void drawInto(SDL_Surface* target);
    bool active() const { return m_target != nullptr; }

    // The readable pixels of an ARGB8888 texture, when a copy of it to
    // whole pixels at `x`, `y` can be made straight into the target: the
    // software renderer's lock hands out the texture's own memory and its
    // unlock only ends the lock, so the pixels stay readable there.
    bool pixelsFor(SDL_Texture* texture, float x, float y, const void*& pixels, int& pitch) const;

    // Copies `from` (texture pixels) to `x`, `y` on the target, cut to the
    // renderer's clip and the target, blended as the texture's blend mode
    // says and modulated by `mod`.
    void copy(const void* pixels, int pitch, const SDL_Rect& from, int x, int y, SDL_Texture* texture,
              Color4B mod);

    // Copies the part `from` of a halved picture (render/Halved.h), its
    // half `halfWidth` × `halfHeight` at `pixels`, doubled back, to `x`,
    // `y` on the target, cut to the clip and the target; straight.
    void copyDoubled(const void* pixels, int pitch, int halfWidth, int halfHeight, const SDL_Rect& from, int x, int y);

private:
    // `to` cut to the renderer's clip and the target; false when nothing of
    // it shows.
    bool shownPart(const SDL_Rect& to, SDL_Rect& shown) const;

    // Our copies land where our own mapping puts them; one SDL would move
    // or scale (a viewport or a scale set on it) goes through SDL.
    bool sdlMapsPixelsAsIs() const;
    static blend::Mode blendOf(SDL_Texture* texture);

    SDL_Renderer* m_sdl;
    SDL_Surface* m_target = nullptr;
    std::vector<std::uint16_t> m_scratch;
};

}  // namespace tk
