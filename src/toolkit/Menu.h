#pragma once
// Menu and its items.
//
// A Menu is a layer (anchor (0, 0), position (0, 0)) whose direct children
// are MenuItems. It claims a touch that begins on an enabled, visible item
// (hit-tested through every transform, so rotated and stretched items work),
// keeps the item under the finger selected, and activates it when the finger
// lifts on it. It swallows the touches it claims.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/ImageStates.h"
#include "toolkit/Layer.h"

namespace tk {

class MenuItem : public Node {
public:
    MenuItem();
    // The one outside listener, told when the item is activated.
    std::function<void(MenuItem&)> onActivate;

    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }

    // Hooks for subclasses; overrides call the base.
    virtual void selected();
    virtual void unselected();
    virtual void activate();
    const char* className() const override { return "MenuItem"; }

private:
    bool m_enabled = true;
    bool m_selected = false;
};

// An item drawn with a normal and a selected image (the same image twice
// when no selected one is given).
class MenuItemSprite : public MenuItem {
public:
    static std::shared_ptr<MenuItemSprite> create(Runtime& runtime, const std::string& normalImage,
                                                  const std::string& selectedImage = {});
    // The pictures, now and swapped later, come through `runtime`.
    explicit MenuItemSprite(Runtime& runtime) : m_images(runtime) {}
    bool setNormalImage(const std::string& file);
    bool setSelectedImage(const std::string& file);
    const std::string& normalImage() const { return m_images.file(ImageStates::State::Normal); }

    void selected() override;
    void unselected() override;
    // Tints its pictures (a node's colour does not pass to its children).
    void setColor(Color3B c) override;
    const char* className() const override { return "MenuItemSprite"; }
    std::string describedImage() const override { return normalImage(); }

private:
    void showState();
    ImageStates m_images;
};

class Menu : public Layer {
public:
    static std::shared_ptr<Menu> create();
    Menu();
    const char* className() const override { return "Menu"; }

private:
    MenuItem* itemAt(Vec2 world);
    std::weak_ptr<MenuItem> m_active;
};

}  // namespace tk
