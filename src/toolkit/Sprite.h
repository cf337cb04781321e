#pragma once
// Sprite: an image file drawn as a textured quad. Anchor (0.5, 0.5); the
// content size is the image's size in pixels, which is design units since
// the resource size equals the design size.
#include <memory>
#include <string>

#include "toolkit/Node.h"
#include "toolkit/Renderer.h"

namespace tk {

class Runtime;

class Sprite : public Node {
public:
    // Null when the image cannot be found or decoded. Images come from
    // `runtime`'s cache, now and when the picture is swapped later.
    static std::shared_ptr<Sprite> create(Runtime& runtime, const std::string& file);
    explicit Sprite(Runtime& runtime);

    // Swaps the image; false (and nothing changes) when it cannot be loaded.
    bool setTexture(const std::string& file);
    const std::string& getFile() const { return m_file; }

    const char* className() const override { return "Sprite"; }
    std::string describedImage() const override { return m_file; }
    void draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) override;

private:
    Runtime* m_runtime;
    std::shared_ptr<Image> m_image;
    std::string m_file;
    KeptSize m_keptSize;
};

}  // namespace tk
