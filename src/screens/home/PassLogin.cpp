#include "screens/home/PassLogin.h"

#include "app/LocalizedString.h"
#include "model/Passcode.h"
#include "model/Settings.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "util/MyMenuItemSprite.h"

namespace nm {
namespace {

const char kFont[] = "UVNCatBienNhe_R.ttf";
const char kFontUpper[] = "UVNCatBienNhe_R.TTF";
const char kButtonImage[] = "img/bt/btLow.png";

}  // namespace

bool PassLogin::init() {
    return initScreen({ScreenId::PassLogin, "img/bg2.jpg", true, std::nullopt});
}

void PassLogin::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!settings::hasPasscode(*m_store)) {
        goTo(ScreenId::Home);
        return;
    }
    addControlFirst();
}

void PassLogin::addControlFirst() {
    m_content = tk::Layer::create();
    m_content->setContentSize(m_visibleSize);
    addChild(m_content, 1);
    if (auto cover = makeCoverSprite("img/bg1.jpg", m_visibleSize)) m_content->addChild(cover, 0);

    m_frame = LayoutFrame::forVisible(m_visibleSize);
    auto frame = m_frame.makeLayer();
    m_content->addChild(frame, 1);
    const float W = m_frame.size.width, H = m_frame.size.height;

    // The header strip, stretched across; the title and the instruction hang
    // from it.
    float headerY = H;
    float headerHeight = 124;
    if (auto header = tk::Sprite::create("img/banner2.png")) {
        tk::Size s = header->getContentSize();
        header->setScaleX(W / s.width);
        headerHeight = s.height;
        headerY = H - 0.7f * headerHeight;
        header->setPosition(W / 2, headerY);
        frame->addChild(header, 1);
    }

    auto title = tk::Label::createWithTTF(LocalizedString("ePW"), kFont, 70);
    title->setColor(tk::colors::kBlack);
    title->setScale(1.2f);
    title->setPosition(W / 2, headerY);
    frame->addChild(title, 5);

    auto instruction = tk::Label::createWithTTF(LocalizedString("ePWN"), kFontUpper, 55);
    instruction->setColor(tk::colors::kBlack);
    instruction->setAnchorPoint({0, 0.5f});
    instruction->setPosition(70, headerY - 1.5f * 1.3f * headerHeight);
    frame->addChild(instruction, 5);

    m_wrongLabel = tk::Label::createWithTTF(LocalizedString("wPWN"), kFontUpper, 55);
    m_wrongLabel->setColor(tk::colors::kBlack);
    m_wrongLabel->setAnchorPoint({0, 0.5f});
    m_wrongLabel->setPosition(70, 0.58f * H);
    m_wrongLabel->setVisible(false);
    m_wrongLabel->setName("wrongPasscode");
    frame->addChild(m_wrongLabel, 2);

    m_passBox = tk::EditBox::create({W, 0.1f * H}, "img/textBG.png");
    m_passBox->setFont(kFontUpper, 40);
    m_passBox->setFontColor(tk::colors::kBlack);
    m_passBox->setPosition(0.5f * W, 0.65f * H);
    m_passBox->setInputMode(tk::InputMode::Numeric);
    m_passBox->setInputFlag(tk::InputFlag::Password);
    m_passBox->setMaxLength(kPasscodeLength);
    m_passBox->setName("passcode");
    frame->addChild(m_passBox, 3);

    // Login on the right, close on the left, each half the width.
    auto menu = tk::Menu::create();
    frame->addChild(menu, 2);
    struct ButtonSpec {
        int tag;
        float x;
        const char* text;
    };
    const ButtonSpec buttons[] = {{kLogin, 0.75f * W, "login"}, {kClose, 0.25f * W, "close"}};
    for (const auto& b : buttons) {
        auto item = MyMenuItemSprite::create(kButtonImage, [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); });
        float y = 0.3f * H + 50;
        if (item) {
            tk::Size s = item->getContentSize();
            item->setTag(b.tag);
            item->setRotation(180);
            item->setScaleX(0.5f * W / s.width);
            y = 0.5f * s.height + 0.3f * H;
            item->setPosition(b.x, y);
            menu->addChild(item, 5);
        }
        auto label = tk::Label::createWithTTF(LocalizedString(b.text), kFont, 60);
        label->setColor(tk::colors::kBlack);
        label->setScaleX(1.3f);
        label->setPosition(b.x, y);
        frame->addChild(label, 6);
    }
}

void PassLogin::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kLogin:
            if (CheckPasscode(*m_store, m_passBox->getText())) {
                goTo(ScreenId::Home);
            } else {
                m_wrongLabel->setVisible(true);
            }
            break;
        case kClose:  // the back key is the way out; the button only clicks
        default: break;
    }
}

}  // namespace nm
