#include "toolkit/render/ImageCache.h"

#include <SDL_surface.h>

#include "toolkit/ImageFile.h"
#include "toolkit/Resources.h"

namespace tk {

namespace {

// "img/bt/x.png" in variant "dark": "img/dark/bt/x.png"; a name without a
// folder has no variant.
std::string variantName(const std::string& name, const std::string& variant) {
    auto slash = name.find('/');
    if (variant.empty() || slash == std::string::npos || slash == 0) return {};
    return name.substr(0, slash + 1) + variant + name.substr(slash);
}

}  // namespace

std::shared_ptr<Image> ImageCache::get(const std::string& name) {
    auto& cache = m_images;
    const std::string key = m_variant + '|' + name;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string path;
    if (std::string twin = variantName(name, m_variant); !twin.empty()) path = m_resources.fullPath(twin);
    if (path.empty()) path = m_resources.fullPath(name);
    if (path.empty()) return nullptr;
    auto image = std::make_shared<Image>();
    image->path = path;
    if (!readImageSize(path, image->width, image->height)) {
        // Not a header we can read the size from: decode it to learn it.
        SDL_Surface* decoded = decodeImage(path);
        if (!decoded) return nullptr;
        image->width = decoded->w;
        image->height = decoded->h;
        SDL_FreeSurface(decoded);
    }
    cache.emplace(key, image);
    return image;
}

}  // namespace tk
