#include "toolkit/Sprite.h"

#include "toolkit/Renderer.h"
#include "toolkit/Runtime.h"

namespace tk {

std::shared_ptr<Sprite> Sprite::create(Runtime& runtime, const std::string& file) {
    auto s = std::make_shared<Sprite>(runtime);
    if (!s->setTexture(file)) return nullptr;
    return s;
}

Sprite::Sprite(Runtime& runtime) : m_runtime(&runtime) { setAnchorPoint({0.5f, 0.5f}); }

bool Sprite::setTexture(const std::string& file) {
    auto image = m_runtime->images().get(file);
    if (!image) return false;
    m_image = std::move(image);
    m_file = file;
    m_keptSize = {};
    setContentSize(Size(float(m_image->width), float(m_image->height)));
    requestRedraw();
    return true;
}

void Sprite::draw(Renderer& renderer, const Affine& world, std::uint8_t opacity) {
    if (!m_image) return;
    Color3B c = getColor();
    Size s = getContentSize();
    renderer.drawImage(*m_image, {}, Rect(0, 0, s.width, s.height), world, {c.r, c.g, c.b, opacity}, &m_keptSize);
}

}  // namespace tk
