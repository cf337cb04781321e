#include "ui/MyMenuItemSprite.h"

#include "toolkit/Action.h"

namespace nm {

std::shared_ptr<MyMenuItemSprite> MyMenuItemSprite::create(tk::Runtime& runtime, const std::string& image,
                                                           std::function<void(tk::MenuItem&)> onActivate) {
    auto item = std::make_shared<MyMenuItemSprite>(runtime);
    if (!item->setNormalImage(image) || !item->setSelectedImage(image)) return nullptr;
    item->onActivate = std::move(onActivate);
    return item;
}

void MyMenuItemSprite::selected() {
    stopAllActions();
    runAction(tk::FadeTo::create(kFadeSeconds, kPressedOpacity));
    tk::MenuItemSprite::selected();
}

void MyMenuItemSprite::unselected() {
    stopAllActions();
    tk::MenuItemSprite::unselected();
    runAction(tk::FadeTo::create(kFadeSeconds, 255));
}

}  // namespace nm
