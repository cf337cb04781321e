#include "toolkit/Menu.h"

#include "toolkit/Sprite.h"

namespace tk {

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::selected() { m_selected = true; }
void MenuItem::unselected() { m_selected = false; }

void MenuItem::activate() {
    if (m_enabled && onActivate) onActivate(*this);
}

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(const std::string& normalImage,
                                                       const std::string& selectedImage) {
    auto item = std::make_shared<MenuItemSprite>();
    if (!item->setNormalImage(normalImage)) return nullptr;
    if (!item->setSelectedImage(selectedImage.empty() ? normalImage : selectedImage)) return nullptr;
    return item;
}

bool MenuItemSprite::setNormalImage(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    if (m_normal) m_normal->removeFromParent();
    m_normal = s;
    s->setAnchorPoint({0, 0});
    addChild(s);
    setContentSize(s->getContentSize());
    showState();
    return true;
}

bool MenuItemSprite::setSelectedImage(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    if (m_selectedSprite) m_selectedSprite->removeFromParent();
    m_selectedSprite = s;
    s->setAnchorPoint({0, 0});
    addChild(s);
    showState();
    return true;
}

const std::string& MenuItemSprite::normalImage() const {
    static const std::string none;
    return m_normal ? m_normal->getFile() : none;
}

void MenuItemSprite::showState() {
    bool sel = isSelected() && m_selectedSprite;
    if (m_normal) m_normal->setVisible(!sel);
    if (m_selectedSprite) m_selectedSprite->setVisible(sel);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    showState();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showState();
}

std::shared_ptr<Menu> Menu::create() { return std::make_shared<Menu>(); }

Menu::Menu() {
    auto listener = std::make_shared<TouchListener>();
    listener->swallow = true;
    listener->onBegan = [this](Touch& t) {
        MenuItem* item = itemAt(t.location);
        if (!item) return false;
        m_active = std::static_pointer_cast<MenuItem>(item->shared_from_this());
        item->selected();
        return true;
    };
    listener->onMoved = [this](Touch& t) {
        MenuItem* now = itemAt(t.location);
        auto active = m_active.lock();
        if (active.get() == now) return;
        if (active) active->unselected();
        m_active.reset();
        if (now) {
            m_active = std::static_pointer_cast<MenuItem>(now->shared_from_this());
            now->selected();
        }
    };
    listener->onEnded = [this](Touch&) {
        auto active = m_active.lock();
        m_active.reset();
        if (!active) return;
        active->unselected();
        active->activate();
    };
    listener->onCancelled = [this](Touch&) {
        if (auto active = m_active.lock()) active->unselected();
        m_active.reset();
    };
    addTouchListener(listener);
}

MenuItem* Menu::itemAt(Vec2 world) {
    auto children = sortedChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(world)) return item;
    }
    return nullptr;
}

}  // namespace tk
