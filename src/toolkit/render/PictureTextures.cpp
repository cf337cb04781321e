#include "toolkit/render/PictureTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "toolkit/render/ImageCache.h"

namespace tk {
namespace {

std::string pictureKey(const Image& image, const SDL_Rect& src, int w, int h) {
    char key[64];
    std::snprintf(key, sizeof key, "|%d,%d,%d,%d|%d,%d", src.x, src.y, src.w, src.h, w, h);
    return image.path + key;
}

// Pictures asked for as foldable go under keys of their own, so that a
// picture drawn by geometry (which needs every column) never gets one.
constexpr char kFoldable[] = "|fold";

bool isFoldable(const std::string& key) {
    return key.size() > sizeof kFoldable && key.compare(key.size() - (sizeof kFoldable - 1), std::string::npos, kFoldable) == 0;
}

std::size_t bytesOf(const PictureTextures::Picture& picture) {
    return std::size_t(picture.coverage.fold.keptWidth(picture.width)) * picture.height * 4;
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

SDL_Texture* PictureTextures::createTexture(SDL_Surface* surface, const SDL_Rect* src, int width, int height,
                                            std::vector<SDL_Rect>* ink) {
    if (!surface || width <= 0 || height <= 0 || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Texture* tex = newPictureTexture(width, height, pixels, pitch);
    if (!tex) return nullptr;
    bool filled = DecodePool::scaleInto(surface, src, pixels, pitch, width, height);
    if (filled && ink) *ink = Coverage::inkBands(pixels, pitch, width, height);
    SDL_UnlockTexture(tex);
    if (!filled) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    return tex;
}

SDL_Texture* PictureTextures::folded(const std::string& key, SDL_Texture* full, const void* pixels, int pitch, int w,
                                     int h, Coverage& coverage) {
    // Only a picture with see-through edges is folded: a panel. An opaque one
    // is a backdrop or a photo, whose columns do not repeat, and is kept
    // whole for its single straight copy.
    if (!isFoldable(key) || coverage.opaque) return full;
    Coverage::Fold fold = Coverage::columnFold(pixels, pitch, w, h);
    if (fold.tile == 0) return full;
    void* kept = nullptr;
    int keptPitch = 0;
    SDL_Texture* tex = newPictureTexture(fold.keptWidth(w), h, kept, keptPitch);
    if (!tex) return full;
    const std::size_t head = std::size_t(fold.from + fold.tile) * 4, tail = std::size_t(w - fold.to) * 4;
    for (int y = 0; y < h; ++y) {
        const auto* from = static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch;
        auto* into = static_cast<std::uint8_t*>(kept) + std::ptrdiff_t(y) * keptPitch;
        std::memcpy(into, from, head);
        std::memcpy(into + head, from + std::size_t(fold.to) * 4, tail);
    }
    SDL_UnlockTexture(tex);
    coverage.fold = fold;
    return tex;
}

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
    SDL_Texture* kept = filled ? folded(key, tex, pixels, pitch, w, h, coverage) : tex;
    SDL_UnlockTexture(tex);
    if (kept != tex || !filled) SDL_DestroyTexture(tex);
    return filled ? keep(key, kept, w, h, coverage) : nullptr;
}

void PictureTextures::beginCollecting() {
    m_collecting = true;
    m_requests.clear();
    m_wanted.clear();
}

void PictureTextures::decodeCollected() {
    m_collecting = false;
    // Both run on this thread: the pixels of each texture while it is locked.
    std::unordered_map<SDL_Texture*, std::pair<void*, int>> locked;
    DecodePool::makeAll(
        m_requests, m_files,
        [this, &locked](int w, int h, void*& pixels, int& pitch) {
            SDL_Texture* tex = newPictureTexture(w, h, pixels, pitch);
            if (tex) locked[tex] = {pixels, pitch};
            return tex;
        },
        [this, &locked](const PictureRequest& r, SDL_Texture* tex, bool filled, const Coverage& made) {
            Coverage coverage = made;
            auto [pixels, pitch] = locked[tex];
            locked.erase(tex);
            SDL_Texture* kept = filled ? folded(r.key, tex, pixels, pitch, r.width, r.height, coverage) : tex;
            SDL_UnlockTexture(tex);
            if (kept != tex || !filled) SDL_DestroyTexture(tex);
            if (filled) keep(r.key, kept, r.width, r.height, coverage);
        });
    m_requests.clear();
    m_wanted.clear();
}

}  // namespace tk
