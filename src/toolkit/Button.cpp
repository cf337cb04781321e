#include "toolkit/Button.h"

#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"

namespace tk {

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string&) {
    auto b = std::make_shared<Button>();
    if (!b->loadTextureNormal(normal)) return nullptr;
    if (!b->loadTexturePressed(pressed.empty() ? normal : pressed)) return nullptr;
    return b;
}

Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
    m_listener = std::make_shared<TouchListener>();
    m_listener->swallow = true;
    m_listener->onBegan = [this](Touch& t) {
        if (!m_touchEnabled || !acceptsTouchAt(t.location)) return false;
        auto keep = shared_from_this();
        m_pressed = true;
        showState();
        if (onTouch) onTouch(*this, TouchPhase::Began);
        return true;
    };
    m_listener->onMoved = [this](Touch& t) {
        auto keep = shared_from_this();
        bool inside = hitTest(t.location);
        if (inside != m_pressed) {
            m_pressed = inside;
            showState();
        }
        if (onTouch) onTouch(*this, TouchPhase::Moved);
    };
    m_listener->onEnded = [this](Touch& t) {
        auto keep = shared_from_this();
        m_pressed = false;
        showState();
        if (onTouch) onTouch(*this, hitTest(t.location) ? TouchPhase::Ended : TouchPhase::Cancelled);
    };
    m_listener->onCancelled = [this](Touch&) {
        auto keep = shared_from_this();
        m_pressed = false;
        showState();
        if (onTouch) onTouch(*this, TouchPhase::Cancelled);
    };
    addTouchListener(m_listener);
}

bool Button::acceptsTouchAt(Vec2 world) const {
    if (!hitTest(world)) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(p); sv && !sv->hitTest(world)) return false;
    return true;
}

bool Button::loadTextureNormal(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    if (m_normal) m_normal->removeFromParent();
    m_normal = s;
    s->setAnchorPoint({0, 0});
    addChild(s, -1);
    setContentSize(s->getContentSize());
    showState();
    return true;
}

bool Button::loadTexturePressed(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    if (m_pressedSprite) m_pressedSprite->removeFromParent();
    m_pressedSprite = s;
    s->setAnchorPoint({0, 0});
    addChild(s, -1);
    showState();
    return true;
}

const std::string& Button::normalImage() const {
    static const std::string none;
    return m_normal ? m_normal->getFile() : none;
}

void Button::setSwallowTouches(bool s) { m_listener->swallow = s; }

void Button::setTouchEnabled(bool e) { m_touchEnabled = e; }

void Button::showState() {
    bool pressed = m_pressed && m_pressedSprite;
    if (m_normal) m_normal->setVisible(!pressed);
    if (m_pressedSprite) m_pressedSprite->setVisible(pressed);
}

}  // namespace tk
