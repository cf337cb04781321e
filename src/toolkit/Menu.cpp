#include "toolkit/Menu.h"


namespace tk {

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::selected() { m_selected = true; }
void MenuItem::unselected() { m_selected = false; }

void MenuItem::activate() {
    if (m_enabled && onActivate) onActivate(*this);
}

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(Runtime& runtime, const std::string& normalImage,
                                                       const std::string& selectedImage) {
    auto item = std::make_shared<MenuItemSprite>(runtime);
    if (!item->setNormalImage(normalImage)) return nullptr;
    if (!item->setSelectedImage(selectedImage.empty() ? normalImage : selectedImage)) return nullptr;
    return item;
}

bool MenuItemSprite::setNormalImage(const std::string& file) {
    if (!m_images.load(*this, ImageStates::State::Normal, file, 0)) return false;
    setContentSize(m_images.normalSize());
    return true;
}

bool MenuItemSprite::setSelectedImage(const std::string& file) {
    return m_images.load(*this, ImageStates::State::Pressed, file, 0);
}

void MenuItemSprite::setColor(Color3B c) {
    MenuItem::setColor(c);
    m_images.tint(c);
}

void MenuItemSprite::showState() {
    m_images.show(isSelected() ? ImageStates::State::Pressed : ImageStates::State::Normal);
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
