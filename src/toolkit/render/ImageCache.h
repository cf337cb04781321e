#pragma once
// ImageCache: the image files of one runtime, by the name the screens use,
// each looked up once. An Image is only where its file is and how large it
// is, read from the file's header; its pixels are decoded when it is first
// drawn (PictureTextures), so screens that hand over before they are ever
// shown cost no decoding.
//
// A variant is a second set of pictures under the same names (another look
// of the same screens): with variant "dark", "img/bt/x.png" is looked for
// first as "img/dark/bt/x.png", and the plain file stands in where the
// variant has no picture of its own. Names are kept per variant, so a
// picture of one variant is never handed out for the other.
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
    // The folder looked in first, inside the name's first folder; empty for
    // none. Images already handed out stay as they are.
    void setVariant(std::string folder) { m_variant = std::move(folder); }
    const std::string& variant() const { return m_variant; }

private:
    const Resources& m_resources;
    std::string m_variant;
    std::unordered_map<std::string, std::shared_ptr<Image>> m_images;  // by variant, '|' and name
};

}  // namespace tk
