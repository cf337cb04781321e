#pragma once
// Small helpers for toolkit tests: a temporary folder, images made on the
// fly, and reading back pixels of the drawn frame.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "toolkit/Director.h"
#include "toolkit/Geometry.h"
#include "toolkit/Runtime.h"

namespace tktest {

// A w × h PNG whose left half is `left` and right half `right`, with the top
// quarter `top` (so orientation and mirroring show in a screenshot).
inline std::string writeMarkerImage(const TempDir& dir, const std::string& name, int w, int h,
                                    tk::Color3B left, tk::Color3B right, tk::Color3B top) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    auto fill = [&](int x, int y, int rw, int rh, tk::Color3B c) {
        SDL_Rect r{x, y, rw, rh};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    };
    fill(0, 0, w / 2, h, left);
    fill(w / 2, 0, w - w / 2, h, right);
    fill(0, 0, w, h / 4, top);
    std::string path = dir.file(name);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// The shipped assets as resources, and a font for labels that name none.
inline void useShippedAssets(tk::Runtime& runtime) {
    runtime.resources().setRoots({NM_ASSETS_DIR});
    runtime.resources().setSearchPaths({"fonts", "lang"});
    runtime.fonts().setFallback("Thonburi.ttf");
}

// The colour at a design-space point of the frame drawn now.
inline tk::Color3B pixelAt(tk::Director& d, tk::Vec2 design) {
    SDL_Surface* shot = d.capture();
    if (!shot) return {};
    int px = int(design.x * d.pixelScale());
    int py = int((d.visibleSize().height - design.y) * d.pixelScale());
    px = std::clamp(px, 0, shot->w - 1);
    py = std::clamp(py, 0, shot->h - 1);
    auto* p = static_cast<Uint8*>(shot->pixels) + py * shot->pitch + px * 3;
    tk::Color3B c{p[0], p[1], p[2]};
    SDL_FreeSurface(shot);
    return c;
}

// The RGB bytes of the frame drawn now, row after row (empty when it cannot
// be read): frames compared byte for byte.
inline std::vector<Uint8> frameBytes(tk::Director& d) {
    std::vector<Uint8> bytes;
    SDL_Surface* shot = d.capture();
    if (!shot) return bytes;
    for (int y = 0; y < shot->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        bytes.insert(bytes.end(), row, row + shot->w * 3);
    }
    SDL_FreeSurface(shot);
    return bytes;
}

inline bool near(tk::Color3B a, tk::Color3B b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace tktest
