#pragma once
// Button: an image control that reports every phase of a touch to its one
// listener. Anchor (0.5, 0.5); content size of the normal image.
//
// A button claims a touch that begins on it (inside every clipping scroll
// view above it). With swallowing off, controls below it are offered the same
// touch: rows inside a scroll view stay draggable, and the scroll view
// cancels the row's touch once the finger starts to scroll. A touch that ends
// outside the button is reported as cancelled. A button whose touch is
// disabled shows its disabled image, when it has one, and takes no touch.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/Events.h"
#include "toolkit/ImageStates.h"
#include "toolkit/Node.h"

namespace tk {

class Button : public Node {
public:
    // Empty pressed/disabled names reuse the normal image. Null when an
    // image cannot be loaded.
    static std::shared_ptr<Button> create(Runtime& runtime, const std::string& normal,
                                          const std::string& pressed = {}, const std::string& disabled = {});
    explicit Button(Runtime& runtime);

    std::function<void(Button&, TouchPhase)> onTouch;

    bool loadTextureNormal(const std::string& file);
    bool loadTexturePressed(const std::string& file);
    bool loadTextureDisabled(const std::string& file);
    const std::string& normalImage() const { return m_images.file(ImageStates::State::Normal); }
    void setSwallowTouches(bool s);
    void setTouchEnabled(bool e);
    bool isTouchEnabled() const { return m_touchEnabled; }
    bool isPressed() const { return m_pressed; }

    const char* className() const override { return "Button"; }
    std::string describedImage() const override { return normalImage(); }

private:
    bool acceptsTouchAt(Vec2 world) const;
    void showState();

    ImageStates m_images;
    std::shared_ptr<TouchListener> m_listener;
    bool m_touchEnabled = true;
    bool m_pressed = false;
};

}  // namespace tk
