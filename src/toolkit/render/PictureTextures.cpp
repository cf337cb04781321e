/*
 * Hands out textures for parts of image files at exact pixel sizes, held in one map beside a
 * running total of their bytes. pictureFor answers from the map, notes a request while a pass is
 * collecting, or makes the picture at once through makeNow; decodeCollected makes the noted ones
 * together. Both routes end in settle, which picks the texture worth keeping, gives back the pixel
 * memory and enters the result through keep. Whatever adds, drops or reshapes an entry must change
 * the byte total with it, since endFrame trims on that total alone.
 */
#include "toolkit/render/PictureTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "toolkit/render/Halved.h"
#include "toolkit/PictureCache.h"
#include "toolkit/render/ImageCache.h"

namespace tk {
namespace {

// Part 0,0,100,50 of a.png drawn at 200 × 100 gets "a.png|0,0,100,50|200,100", so another part or
// another size is another texture.
std::string pictureKey(const Image& image, const SDL_Rect& src, int w, int h) {
    char key[64];
    std::snprintf(key, sizeof key, "|%d,%d,%d,%d|%d,%d", src.x, src.y, src.w, src.h, w, h);
    return image.path + key;
}

// Pictures asked for as foldable go under keys of their own, so that a
// picture drawn by geometry (which needs every pixel) never gets one.
constexpr char kFoldable[] = "|fold";

// Counts the size kept, not the size drawn: a 1080 × 2340 picture takes 10,108,800 bytes whole and
// a quarter of that halved. The answer changes with the coverage, so take it before altering an
// entry and again after.
std::size_t bytesOf(const PictureTextures::Picture& picture) {
    return std::size_t(picture.coverage.keptWidth(picture.width)) * picture.coverage.keptHeight(picture.height) * 4;
}

bool isWhole(const Image& image, const SDL_Rect& src) {
    return src.x == 0 && src.y == 0 && src.w == image.width && src.h == image.height;
}

}  // namespace

// The renderer must still be alive here: SDL destroys a renderer's textures along with it, and
// these pointers would then dangle.
PictureTextures::~PictureTextures() {
    for (auto& [key, picture] : m_pictures) SDL_DestroyTexture(picture.texture);
}

void PictureTextures::endFrame() {
    if (m_cachedBytes > m_budgetBytes) trim();
}

// The total may stay over budget afterwards, when the pictures of the current frame alone exceed
// it.
void PictureTextures::trim() {
    // The least recently drawn go first; nothing drawn in this frame goes.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    // Keys are copied out first, so that erasing below never disturbs a walk over the map.
    for (auto& [key, picture] : m_pictures)
        if (picture.lastDrawn < m_frame) byAge.emplace_back(picture.lastDrawn, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [age, key] : byAge) {
        if (m_cachedBytes <= m_budgetBytes) break;
        auto it = m_pictures.find(key);
        // Subtracted while the entry still exists, as its size is worked out from its coverage.
        m_cachedBytes -= bytesOf(it->second);
        SDL_DestroyTexture(it->second.texture);
        m_pictures.erase(it);
    }
}

SDL_Texture* PictureTextures::createTexture(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(m_sdl, surface);
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    return tex;
}

#if defined(__EMSCRIPTEN__)
// The memory handed out is apart from the texture until pixelsWritten uploads it. On null nothing
// is left for the caller to release.
SDL_Texture* PictureTextures::newPictureTexture(int width, int height, void*& pixels, int& pitch) {
    // Not zeroed: every pixel is written before the texture is shown.
    pixels = std::malloc(std::size_t(width) * std::size_t(height) * 4);
    if (!pixels) return nullptr;
    pitch = width * 4;
    SDL_Texture* tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!tex) {
        std::free(pixels);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

// The memory is freed whether or not it was filled; an unfilled texture has no defined content and
// must not be drawn.
void PictureTextures::pixelsWritten(SDL_Texture* texture, void* pixels, int pitch, bool filled) {
    if (filled) SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    std::free(pixels);
}
#else
// The texture stays locked, and `pixels` valid, until pixelsWritten. SDL chooses the pitch, which
// may be more than width × 4, so rows must be stepped by it.
SDL_Texture* PictureTextures::newPictureTexture(int width, int height, void*& pixels, int& pitch) {
    SDL_Texture* tex = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!tex) return nullptr;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

void PictureTextures::pixelsWritten(SDL_Texture* texture, void*, int, bool) { SDL_UnlockTexture(texture); }
#endif

SDL_Texture* PictureTextures::createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                                            std::vector<SDL_Rect>* ink) {
    if (!surface || width <= 0 || height <= 0 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(width, height, pixels, pitch);
    if (!tex) return nullptr;
    bool filled = DecodePool::scaleInto(surface, src, pixels, pitch, width, height);
    // Measured before pixelsWritten, after which the pixels may no longer be read.
    if (filled && ink) *ink = Coverage::inkBands(pixels, pitch, width, height);
    pixelsWritten(tex, pixels, pitch, filled);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

// Needs `pixels` still readable, so it runs before pixelsWritten on `full`. It never destroys
// `full`; the caller does when another texture, or null, comes back.
SDL_Texture* PictureTextures::kept(SDL_Texture* full, const void* pixels, int w, int h, const Coverage& coverage) {
    // The fill packed the smaller form into the first rows, back to back.
    if (!coverage.keptSmaller()) return full;
    const int kw = coverage.keptWidth(w), kh = coverage.keptHeight(h);
    void* into = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(kw, kh, into, pitch);
    if (!tex) return nullptr;
    // Packed rows lie kw × 4 bytes apart whatever the pitch of `full`: a half 540 wide has rows
    // 2160 bytes apart.
    const std::size_t row = std::size_t(kw) * 4;
    for (int y = 0; y < kh; ++y)
        std::memcpy(static_cast<std::uint8_t*>(into) + std::ptrdiff_t(y) * pitch,
                    static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * std::ptrdiff_t(row), row);
    pixelsWritten(tex, into, pitch, true);
    return tex;
}

PictureTextures::Picture* PictureTextures::settle(const PictureRequest& r, SDL_Texture* tex, void* pixels, int pitch,
                                                  bool filled, const Coverage& coverage) {
    // False when the request was filled at its smaller kept size; the texture then already has its
    // final size and needs no second copy.
    const bool madeWhole = r.fillWidth() == r.width && r.fillHeight() == r.height;
    SDL_Texture* texture = filled && madeWhole ? kept(tex, pixels, r.width, r.height, coverage) : tex;
    // The pixels are written into the texture only where it is the one kept.
    pixelsWritten(tex, pixels, pitch, filled && texture == tex);
    if (texture != tex || !filled) SDL_DestroyTexture(tex);
    if (filled && texture) return keep(r.key, texture, r.width, r.height, coverage);
    if (madeWhole) return nullptr;
    // The files no longer hold it at the size they told: made again whole.
    PictureRequest whole = r;
    // With the kept size cleared the next attempt counts as made whole, so a failure there returns
    // null instead of trying again.
    whole.keptWidth = whole.keptHeight = 0;
    return makeNow(whole);
}

PictureTextures::Picture* PictureTextures::makeNow(const PictureRequest& r) {
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(r.fillWidth(), r.fillHeight(), pixels, pitch);
    if (!tex) return nullptr;
    Coverage coverage;
    bool filled = DecodePool::fill(r, pixels, pitch, coverage, m_files);
    return settle(r, tex, pixels, pitch, filled, coverage);
}

bool PictureTextures::makeWhole(Picture& picture) {
    Coverage& c = picture.coverage;
    if (!c.needsOwnCopies()) return true;
    void* kept = nullptr;
    int keptPitch = 0;
    // SDL locks streaming textures only; a refusal leaves the picture untouched.
    if (SDL_LockTexture(picture.texture, nullptr, &kept, &keptPitch) != 0) return false;
    SDL_UnlockTexture(picture.texture);  // the software renderer's lock hands out the texture's own memory
    // Every row back; a column fold stays, since SDL's copies follow it.
    const int width = c.halved ? picture.width : c.fold.keptWidth(picture.width);
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(width, picture.height, pixels, pitch);
    if (!tex) return false;
    // Read before the coverage is changed below, while it still describes the old texture.
    const int kw = c.keptWidth(picture.width), kh = c.keptHeight(picture.height);
    std::vector<std::uint16_t> scratch;
    for (int y = 0, k = 0; y < picture.height; ++y) {
        auto* row = static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
        if (c.halved) {
            halved::doubledRow(kept, keptPitch, kw, kh, y, 0, width, reinterpret_cast<std::uint32_t*>(row), scratch);
            continue;
        }
        while (c.rowStarts[std::size_t(k) + 1] <= y) ++k;
        std::memcpy(row, static_cast<const std::uint8_t*>(kept) + std::ptrdiff_t(k) * keptPitch, std::size_t(width) * 4);
    }
    pixelsWritten(tex, pixels, pitch, true);
    // The old size leaves the total before the coverage changes, and the new one joins it after.
    m_cachedBytes -= bytesOf(picture);
    SDL_DestroyTexture(picture.texture);
    picture.texture = tex;
    c.halved = false;
    c.rowStarts.clear();
    m_cachedBytes += bytesOf(picture);
    return true;
}

// The key must not be in the map yet: overwriting an entry would neither destroy its texture nor
// subtract its bytes. The pointer returned survives later insertions, as unordered_map never moves
// its elements, and ends when the entry is erased.
PictureTextures::Picture* PictureTextures::keep(const std::string& key, SDL_Texture* tex, int w, int h,
                                                const Coverage& coverage) {
    Picture& picture = m_pictures[key];
    picture = {tex, w, h, coverage, m_frame};
    m_cachedBytes += bytesOf(picture);
    return &picture;
}

PictureTextures::Picture* PictureTextures::pictureFor(const Image& image, const SDL_Rect& src, int w, int h,
                                                      bool foldable) {
    std::string key = pictureKey(image, src, w, h);
    if (foldable) key += kFoldable;
    if (auto it = m_pictures.find(key); it != m_pictures.end()) {
        // A hit counts as drawn even while collecting, which shields the picture from this frame's
        // trim.
        it->second.lastDrawn = m_frame;
        return &it->second;
    }
    // Noted already in this pass; a second request would make the same key twice.
    if (m_collecting && m_wanted.count(key)) return nullptr;
    PictureRequest request{key, image.path, src, isWhole(image, src), w, h};
    request.foldable = foldable;
    request.ownCopies = foldable && m_ownCopies;
    // A picture the files keep smaller is made at that size from the start:
    // its whole size is never held.
    int kw = 0, kh = 0;
    if (foldable && m_files && m_files->keptSize(key, kw, kh) && (kw != w || kh != h)) {
        request.keptWidth = kw;
        request.keptHeight = kh;
    }
    if (m_collecting) {
        m_wanted.insert(key);
        m_requests.push_back(std::move(request));
        return nullptr;
    }
    return makeNow(request);
}

void PictureTextures::beginCollecting() {
    m_collecting = true;
    m_requests.clear();
    m_wanted.clear();
}

// The requests are cleared only once makeAll has returned, since it works from them. A picture
// that fails is simply not kept, so the next pictureFor for it tries again.
void PictureTextures::decodeCollected() {
    m_collecting = false;
    DecodePool::makeAll(
        m_requests, m_files,
        [this](int w, int h, void*& pixels, int& pitch) { return newPictureTexture(w, h, pixels, pitch); },
        [this](const PictureRequest& r, SDL_Texture* tex, void* pixels, int pitch, bool filled,
               const Coverage& coverage) { settle(r, tex, pixels, pitch, filled, coverage); });
    m_requests.clear();
    m_wanted.clear();
}

}  // namespace tk
