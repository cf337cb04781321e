#pragma once
// ImageCache: the image files of one runtime, by the name the screens use,
// each looked up once. An Image is only where its file is and how large it
// is, read from the file's header; its pixels are decoded when it is first
// drawn (PictureTextures), so screens that hand over before they are ever
// shown cost no decoding.
//
// Threading: UI thread only. An Image, once made, is never changed, so the
// decode pool reads its path on helper threads.
#include <memory>
#include <string>
#include <unordered_map>

namespace tk {

// An image file, shared.
struct Image {
    std::string path;
    int width = 0, height = 0;
};

class Resources;

class ImageCache {
public:
    explicit ImageCache(const Resources& resources) : m_resources(resources) {}
    // Loads through the resource search paths; null when the file is missing
    // or cannot be decoded.
    std::shared_ptr<Image> get(const std::string& name);
    void clear() { m_images.clear(); }

private:
    const Resources& m_resources;
    std::unordered_map<std::string, std::shared_ptr<Image>> m_images;
};

}  // namespace tk
