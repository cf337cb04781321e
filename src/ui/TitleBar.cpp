#include "ui/TitleBar.h"

#include "toolkit/Menu.h"
#include "toolkit/Runtime.h"
#include "toolkit/Sprite.h"
#include "ui/MyMenuItemSprite.h"

namespace nm {

float titleBarHeight(tk::Runtime& runtime) {
    auto image = runtime.images().get(kTitleBarImage);
    return image ? float(image->height) : 124.f;
}

std::shared_ptr<tk::Sprite> addTitleBarPicture(tk::Runtime& runtime, tk::Node& parent, float width, float barY, int z,
                                               const char* name) {
    auto bar = tk::Sprite::create(runtime, kTitleBarImage);
    if (!bar) return nullptr;
    if (name) bar->setName(name);
    bar->setScaleX(width / bar->getContentSize().width);
    bar->setPosition(width / 2, barY);
    parent.addChild(bar, z);
    return bar;
}

float addBackItem(tk::Runtime& runtime, tk::Menu& menu, int tag, float barY, std::function<void(tk::MenuItem&)> onTouch,
                  const char* name) {
    auto back = MyMenuItemSprite::create(runtime, kBackItemImage, std::move(onTouch));
    if (!back) return kBackItemInset;
    back->setTag(tag);
    if (name) back->setName(name);
    float w = back->getContentSize().width;
    back->setPosition(w / 2 + kBackItemInset, barY);
    menu.addChild(back);
    return w + kBackItemInset;
}

}  // namespace nm
