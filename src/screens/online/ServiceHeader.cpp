/*
 * Builds one header layer from a look: the banner first, then the home button, then the title.
 * Each stage leaves a measure for the next. The banner's centre line sets the height of the button
 * and the title, and the button's right edge sets how wide the title may be. The caller gets the
 * layer, its menu and that centre line back, to hang its own parts on.
 */
#include "screens/online/ServiceHeader.h"

#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBanner[] = "img/banner2.png";
constexpr char kHomeButton[] = "img/bt/btBack.png";
constexpr float kBannerHeightFallback = 124;
constexpr float kTitleSize = 70;
constexpr float kTitleScale = 1.2f;
constexpr float kButtonInset = 30;
constexpr float kGap = 16;  // between the title and the home button

}  // namespace

ServiceHeader addServiceHeader(AppContext& ctx, tk::Node& parent, tk::Size size, const ServiceHeaderLook& look,
                               std::function<void(tk::MenuItem&)> onActivate) {
    ServiceHeader header;
    header.layer = tk::Layer::create();
    header.layer->setName("header");
    header.layer->setContentSize(size);
    header.layer->setPosition(0, look.offsetY);
    parent.addChild(header.layer);

    // Stands when the banner image is missing, so the button and title still have a line to sit
    // on.
    header.bannerY = size.height - look.bannerDrop * kBannerHeightFallback;
    if (auto banner = tk::Sprite::create(ctx, kBanner)) {
        tk::Size s = banner->getContentSize();
        // Only the width is stretched; the height keeps its own scale, which the next line reads
        // to place the centre.
        banner->setScaleX(size.width / s.width);
        header.bannerY = size.height - look.bannerDrop * s.height * banner->getScaleY();
        banner->setPosition(size.width / 2, header.bannerY);
        header.layer->addChild(banner);
    }

    header.menu = tk::Menu::create();
    header.menu->setAnchorPoint({0, 0});
    header.menu->setPosition(0, 0);
    header.layer->addChild(header.menu, 2);

    // Stays 0 without a home button, and the title then gives up only the gap on each side.
    float buttonRight = 0;
    if (auto home = MyMenuItemSprite::create(ctx, kHomeButton, std::move(onActivate))) {
        home->setTag(kServiceHomeTag);
        home->setName("home");
        float w = home->getContentSize().width;
        home->setPosition(w / 2 + kButtonInset, header.bannerY);
        buttonRight = w + kButtonInset;
        header.menu->addChild(home);
    }

    auto title = tk::Label::createWithTTF(ctx, LocalizedString(ctx, look.titleKey), theme::font::kUi, kTitleSize);
    title->setName("title");
    title->setColor(theme::kTextOnDark);
    title->setScale(kTitleScale);
    // A long title in a long language must not run under the home button.
    float room = size.width - 2 * (buttonRight + kGap);
    float width = title->getContentSize().width * kTitleScale;
    // The title is centred, so the button's space is taken off both sides. With a width of 1000
    // and a button 100 wide, room is 1000 - 2 * (130 + 16) = 708; a title 700 wide shows as 840
    // and gets a horizontal scale of about 1.01, its height unchanged. The test for a width above
    // 0 keeps an empty title from dividing by zero.
    if (width > room && width > 0) title->setScaleX(kTitleScale * room / width);
    title->setPosition(size.width / 2, header.bannerY);
    header.layer->addChild(title, 2);
    return header;
}

}  // namespace nm
