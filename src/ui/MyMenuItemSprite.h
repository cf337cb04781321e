#pragma once
// MyMenuItemSprite: the menu item behind nearly every button of the app.
// Its normal and selected images are the same picture; while the finger is
// down on it the item fades to opacity 175 over 0.15 s, and it fades back to
// 255 over 0.15 s when the finger lifts or slides off.
//
//   auto item = MyMenuItemSprite::create(ctx, "img/bt/btArr.png",
//                                        [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); });
//   if (item) { item->setTag(kNext); menu->addChild(item); }
//
// A missing image gives null, so callers skip the button rather than crash.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/Menu.h"

namespace nm {

class MyMenuItemSprite : public tk::MenuItemSprite {
public:
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr std::uint8_t kPressedOpacity = 175;

    using tk::MenuItemSprite::MenuItemSprite;
    // Both images from `image`; `onActivate` is told when the item fires.
    static std::shared_ptr<MyMenuItemSprite> create(tk::Runtime& runtime, const std::string& image,
                                                    std::function<void(tk::MenuItem&)> onActivate);

    void selected() override;
    void unselected() override;
    const char* className() const override { return "MyMenuItemSprite"; }
};

}  // namespace nm
