#include "toolkit/render/PictureTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "toolkit/render/ImageCache.h"

namespace tk {
namespace {

std::string pictureKey(const Image& image, const SDL_Rect& src, int w, int h) {
    char key[64];
    std::snprintf(key, sizeof key, "|%d,%d,%d,%d|%d,%d", src.x, src.y, src.w, src.h, w, h);
    return image.path + key;
}

bool isWhole(const Image& image, const SDL_Rect& src) {
    return src.x == 0 && src.y == 0 && src.w == image.width && src.h == image.height;
}

}  // namespace

PictureTextures::~PictureTextures() {
    for (auto& [key, picture] : m_pictures) SDL_DestroyTexture(picture.texture);
}

void PictureTextures::endFrame() {
    if (m_cachedBytes > m_budgetBytes) trim();
}

void PictureTextures::trim() {
    // The least recently drawn go first; nothing drawn in this frame goes.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    for (auto& [key, picture] : m_pictures)
        if (picture.lastDrawn < m_frame) byAge.emplace_back(picture.lastDrawn, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [age, key] : byAge) {
        if (m_cachedBytes <= m_budgetBytes) break;
        auto it = m_pictures.find(key);
        m_cachedBytes -= std::size_t(it->second.width) * it->second.height * 4;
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

void PictureTextures::pixelsWritten(SDL_Texture* texture, void* pixels, int pitch, bool filled) {
    if (filled) SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    std::free(pixels);
}
#else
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
    if (filled && ink) *ink = Coverage::inkBands(pixels, pitch, width, height);
    pixelsWritten(tex, pixels, pitch, filled);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

PictureTextures::Picture* PictureTextures::keep(const std::string& key, SDL_Texture* tex, int w, int h,
                                                const Coverage& coverage) {
    Picture& picture = m_pictures[key];
    picture = {tex, w, h, coverage, m_frame};
    m_cachedBytes += std::size_t(w) * h * 4;
    return &picture;
}

PictureTextures::Picture* PictureTextures::pictureFor(const Image& image, const SDL_Rect& src, int w, int h) {
    std::string key = pictureKey(image, src, w, h);
    if (auto it = m_pictures.find(key); it != m_pictures.end()) {
        it->second.lastDrawn = m_frame;
        return &it->second;
    }
    PictureRequest request{key, image.path, src, isWhole(image, src), w, h};
    if (m_collecting) {
        if (m_wanted.insert(key).second) m_requests.push_back(std::move(request));
        return nullptr;
    }
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(w, h, pixels, pitch);
    if (!tex) return nullptr;
    Coverage coverage;
    bool filled = DecodePool::fill(request, pixels, pitch, coverage, m_files);
    pixelsWritten(tex, pixels, pitch, filled);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return keep(key, tex, w, h, coverage);
}

void PictureTextures::beginCollecting() {
    m_collecting = true;
    m_requests.clear();
    m_wanted.clear();
}

void PictureTextures::decodeCollected() {
    m_collecting = false;
    DecodePool::makeAll(
        m_requests, m_files,
        [this](int w, int h, void*& pixels, int& pitch) { return newPictureTexture(w, h, pixels, pitch); },
        [this](const PictureRequest& r, SDL_Texture* tex, void* pixels, int pitch, bool filled,
               const Coverage& coverage) {
            pixelsWritten(tex, pixels, pitch, filled);
            if (filled) keep(r.key, tex, r.width, r.height, coverage);
            else SDL_DestroyTexture(tex);
        });
    m_requests.clear();
    m_wanted.clear();
}

}  // namespace tk
