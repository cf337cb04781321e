#include "screens/online/ServiceHeader.h"

#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"

namespace nm {
namespace {

constexpr float kTitleSize = 70;
constexpr float kTitleScale = 1.2f;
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

    header.bannerY = size.height - look.bannerDrop * titleBarHeight(ctx);
    addTitleBarPicture(ctx, *header.layer, size.width, header.bannerY);

    header.menu = tk::Menu::create();
    header.menu->setAnchorPoint({0, 0});
    header.menu->setPosition(0, 0);
    header.layer->addChild(header.menu, 2);

    float buttonRight = addBackItem(ctx, *header.menu, kServiceHomeTag, header.bannerY, std::move(onActivate), "home");

    auto title = tk::Label::createWithTTF(ctx, LocalizedString(ctx, look.titleKey), theme::font::kUi, kTitleSize);
    title->setName("title");
    title->setColor(theme::kTextOnDark);
    title->setScale(kTitleScale);
    // A long title in a long language must not run under the home button.
    float room = size.width - 2 * (buttonRight + kGap);
    float width = title->getContentSize().width * kTitleScale;
    if (width > room && width > 0) title->setScaleX(kTitleScale * room / width);
    title->setPosition(size.width / 2, header.bannerY);
    header.layer->addChild(title, 2);
    return header;
}

}  // namespace nm
