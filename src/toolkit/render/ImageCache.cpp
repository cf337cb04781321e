#include "toolkit/render/ImageCache.h"

#include <SDL_surface.h>

#include "toolkit/ImageFile.h"
#include "toolkit/Resources.h"

namespace tk {

std::shared_ptr<Image> ImageCache::get(const std::string& name) {
    auto& cache = m_images;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string path = m_resources.fullPath(name);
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
    cache.emplace(name, image);
    return image;
}

}  // namespace tk
