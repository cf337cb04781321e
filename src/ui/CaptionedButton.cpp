#include "ui/CaptionedButton.h"

#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Runtime.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// Captions keep the face's own proportions: letters stretched wider read as
// a second typeface beside the unstretched texts around them.
constexpr float kCaptionStretch = 1.f;
// The picture's transparent margin on each side, and the room a caption
// keeps from the rounded ends of the body, in picture pixels.
constexpr float kPictureMargin = 24;
constexpr float kCaptionClearance = 36;

}  // namespace

float captionedButtonHeight(tk::Runtime& runtime) {
    auto image = runtime.images().get(kCaptionedButtonImage);
    return image ? float(image->height) : 100.f;
}

std::shared_ptr<MyMenuItemSprite> addCaptionedButton(tk::Runtime& runtime, tk::Menu& menu, tk::Node& captions,
                                                     const CaptionedButtonLook& look,
                                                     std::function<void(tk::MenuItem&)> onActivate) {
    auto item = MyMenuItemSprite::create(runtime, kCaptionedButtonImage, std::move(onActivate));
    if (item) {
        item->setTag(look.tag);
        if (look.name) item->setName(look.name);
        if (look.turned) item->setRotation(180);
        item->setScaleX(look.width / item->getContentSize().width);
        item->setPosition(look.centre);
        item->setColor(look.role == ButtonRole::Primary     ? theme::kButtonPrimary
                       : look.role == ButtonRole::Secondary ? theme::kButtonSecondary
                                                            : theme::kButtonOnDark);
        menu.addChild(item, 5);
    }
    auto caption = tk::Label::createWithTTF(runtime, look.caption, theme::font::kUi, look.captionSize);
    caption->setColor(look.role == ButtonRole::OnDark ? theme::kTextOnDark : theme::kText);
    caption->setScaleX(kCaptionStretch);
    // A caption longer than the body shrinks to fit inside it rather than
    // run over its edges.
    auto image = runtime.images().get(kCaptionedButtonImage);
    float pictureWidth = image ? float(image->width) : 480.f;
    float room = look.width * (1 - 2 * (kPictureMargin + kCaptionClearance) / pictureWidth);
    float wide = caption->getContentSize().width * kCaptionStretch;
    if (wide > room && wide > 0) {
        caption->setScaleX(kCaptionStretch * room / wide);
        caption->setScaleY(room / wide);
    }
    caption->setPosition(look.centre);
    captions.addChild(caption, 6);
    return item;
}

}  // namespace nm
