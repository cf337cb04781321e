#include "toolkit/Button.h"

#include "toolkit/ScrollView.h"

namespace tk {

std::shared_ptr<Button> Button::create(Runtime& runtime, const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
    auto b = std::make_shared<Button>(runtime);
    if (!b->loadTextureNormal(normal)) return nullptr;
    if (!pressed.empty() && !b->loadTexturePressed(pressed)) return nullptr;
    if (!disabled.empty() && !b->loadTextureDisabled(disabled)) return nullptr;
    return b;
}

Button::Button(Runtime& runtime) : m_images(runtime) {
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
    if (!m_images.load(*this, ImageStates::State::Normal, file, -1)) return false;
    setContentSize(m_images.normalSize());
    return true;
}

bool Button::loadTexturePressed(const std::string& file) {
    return m_images.load(*this, ImageStates::State::Pressed, file, -1);
}

bool Button::loadTextureDisabled(const std::string& file) {
    return m_images.load(*this, ImageStates::State::Disabled, file, -1);
}

void Button::setSwallowTouches(bool s) { m_listener->swallow = s; }

void Button::setTouchEnabled(bool e) {
    m_touchEnabled = e;
    if (!e) m_pressed = false;
    showState();
}

void Button::showState() {
    using State = ImageStates::State;
    m_images.show(!m_touchEnabled ? State::Disabled : m_pressed ? State::Pressed : State::Normal);
}

}  // namespace tk
