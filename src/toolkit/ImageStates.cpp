#include "toolkit/ImageStates.h"

#include "toolkit/Sprite.h"

namespace tk {

bool ImageStates::load(Node& owner, State state, const std::string& file, int z) {
    auto s = Sprite::create(*m_runtime, file);
    if (!s) return false;
    auto& slot = m_sprites[static_cast<int>(state)];
    if (slot) slot->removeFromParent();
    slot = s;
    s->setAnchorPoint({0, 0});
    s->setColor(m_tint);
    owner.addChild(s, z);
    show(m_shown);
    return true;
}

void ImageStates::show(State state) {
    m_shown = state;
    State drawn = has(state) ? state : State::Normal;
    for (int i = 0; i < 3; ++i)
        if (m_sprites[i]) m_sprites[i]->setVisible(static_cast<int>(drawn) == i);
}

const std::string& ImageStates::file(State state) const {
    static const std::string none;
    return sprite(state) ? sprite(state)->getFile() : none;
}

void ImageStates::tint(Color3B c) {
    m_tint = c;
    for (auto& sprite : m_sprites)
        if (sprite) sprite->setColor(c);
}

Size ImageStates::normalSize() const { return has(State::Normal) ? sprite(State::Normal)->getContentSize() : Size(); }

}  // namespace tk
