/*
 * Asks for a user name, stores it and moves on to the chat. The form is built when the enter
 * transition ends, from the outside in: content layer, header, then the name panel inside the
 * header. The continue button, the keyboard's return key and the home button all end in
 * onButtonTouch, which alone decides whether the screen is left.
 */
#include "screens/online/SignUpLayer.h"

#include <algorithm>

#include "model/Settings.h"
#include "screens/online/ServiceHeader.h"
#include "screens/online/ServiceLink.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr float kCaptionSize = 40;
constexpr float kBoxHeight = 125;
constexpr float kTextLeft = 30;

}  // namespace

bool SignUpLayer::init() {
    if (!Layer::init()) return false;
    return initScreen({ScreenId::SignUp, "img/bg2.jpg", true, AdScreen::SignUp});
}

void SignUpLayer::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    // A transition can finish more than once for the same screen; the flag keeps a second form
    // from being laid over the first.
    if (!m_built) addControlFirst();
}

void SignUpLayer::addControlFirst() {
    m_built = true;
    // Added to the screen itself, not to the content layer, and at 5 it lies above the content at
    // 1.
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    m_content = m_frame.makeLayer();
    m_content->setName("content");
    addChild(m_content, 1);
    // Only the layer is kept; it holds the menu as its child. The frame and the content layer must
    // be ready before this call, and AddPassLA needs the header after it.
    m_header = addServiceHeader(ctx(), *m_content, m_frame.size, kSignUpHeader,
                                [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })
                   .layer;
    AddPassLA();
}

void SignUpLayer::AddPassLA() {
    const float W = m_frame.size.width, H = m_frame.size.height;
    auto panel = tk::Layer::create();
    panel->setName("namePanel");
    panel->setContentSize(m_frame.size);
    // As a child of the header the panel shares its offset of -200, so a height of 0.7 * H here
    // appears 200 units lower in the content layer.
    m_header->addChild(panel, 3);

    float captionY = 0.7f * H;
    auto caption = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "uname"), theme::font::kUi, kCaptionSize);
    caption->setColor(theme::kText);
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(kTextLeft, captionY);
    // The caption says how long a name may be; it must be read whole.
    float room = W - 2 * kTextLeft;
    // Narrows the caption without lowering it. With W at 1080 the room is 1020, so a caption 1200
    // wide is scaled to 0.85.
    if (caption->getContentSize().width > room) caption->setScaleX(room / caption->getContentSize().width);
    panel->addChild(caption);

    m_nameBox = tk::EditBox::create(ctx(), {0.7f * W, kBoxHeight}, "img/textBG.png");
    m_nameBox->setName("name");
    m_nameBox->setFont(theme::font::kUi, 40);
    m_nameBox->setFontColor(theme::kText);
    m_nameBox->setInputMode(tk::InputMode::SingleLine);
    m_nameBox->setMaxLength(kMaxNameLength);
    // Below the caption, further down where a larger text makes it taller.
    const float captionHalf = 0.5f * caption->getContentSize().height;
    // The usual drop is 0.7 * 125 = 87.5. A caption taller than 50 takes the second value: at a
    // height of 80 it is 40 + 62.5 = 102.5, which puts the box's top edge at the caption's bottom
    // edge.
    m_nameBox->setPosition(W / 2, captionY - std::max(0.7f * kBoxHeight, captionHalf + 0.5f * kBoxHeight));
    panel->addChild(m_nameBox);
    // The return key takes the button's path, so the same checks apply to the name.
    m_nameBox->onReturn = [this](tk::EditBox&) { onButtonTouch(kContinue); };

    auto menu = tk::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 5);
    addCaptionedButton(ctx(), *menu, *panel, {kContinue, LocalizedString(ctx(), "LbBtContinue"), {W / 2, 0.4f * H}, W, "continue"},
                       [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); });
}

void SignUpLayer::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kContinue: {
            const std::string& name = m_nameBox->getText();
            if (name.empty()) {
                showServiceMessage(ctx(), "wsup");
                break;
            }
            // The account and chat bodies use ',' and '|' as separators: a
            // name holding one would make every backup's account request
            // unreadable, so it is refused here, where she can change it.
            if (settings::holdsReservedNameCharacter(name)) {
                showServiceMessage(ctx(), "wNameChars");
                break;
            }
            // The chat opens only once the name is stored; when saving fails the screen stays,
            // with the typed name still in the box.
            if (saved(settings::setUserName(store(), name))) goTo(ScreenId::Chat);
            break;
        }
        case kHome:
            // Going home drops whatever was typed, and the advert call comes before the screen
            // changes.
            advert(AdScreen::SignUp, AdMoment::HomeButton);
            goTo(ScreenId::Home);
            break;
        default: break;
    }
}

}  // namespace nm
