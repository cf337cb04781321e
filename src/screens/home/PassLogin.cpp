#include "screens/home/PassLogin.h"

#include "model/Passcode.h"
#include "model/Settings.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "ui/CaptionedButton.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
bool PassLogin::init() {
    return initScreen({ScreenId::PassLogin, "img/bg2.jpg", true, std::nullopt});
}

void PassLogin::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!settings::hasPasscode(store())) {
        goTo(ScreenId::Home);
        return;
    }
    addControlFirst();
}

void PassLogin::addControlFirst() {
    m_content = tk::Layer::create();
    m_content->setContentSize(m_visibleSize);
    addChild(m_content, 1);
    if (auto cover = makeCoverSprite(ctx(), "img/bg1.jpg", m_visibleSize)) m_content->addChild(cover, 0);

    m_frame = LayoutFrame::forVisible(m_visibleSize);
    auto frame = m_frame.makeLayer();
    m_content->addChild(frame, 1);
    const float W = m_frame.size.width, H = m_frame.size.height;

    // The header strip, stretched across; the title and the instruction hang
    // from it.
    float headerY = H;
    float headerHeight = 124;
    if (auto header = tk::Sprite::create(ctx(), "img/banner2.png")) {
        tk::Size s = header->getContentSize();
        header->setScaleX(W / s.width);
        headerHeight = s.height;
        headerY = H - 0.7f * headerHeight;
        header->setPosition(W / 2, headerY);
        frame->addChild(header, 1);
    }

    auto title = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "ePW"), theme::font::kUi, 70);
    title->setColor(theme::kText);
    title->setScale(1.2f);
    title->setPosition(W / 2, headerY);
    frame->addChild(title, 5);

    auto instruction = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "ePWN"), theme::font::kUi, 55);
    instruction->setColor(theme::kText);
    instruction->setAnchorPoint({0, 0.5f});
    instruction->setPosition(70, headerY - 1.5f * 1.3f * headerHeight);
    frame->addChild(instruction, 5);

    m_wrongLabel = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "wPWN"), theme::font::kUi, 55);
    m_wrongLabel->setColor(theme::kAlert);
    m_wrongLabel->setAnchorPoint({0, 0.5f});
    m_wrongLabel->setPosition(70, 0.58f * H);
    m_wrongLabel->setVisible(false);
    m_wrongLabel->setName("wrongPasscode");
    frame->addChild(m_wrongLabel, 2);

    m_passBox = tk::EditBox::create(ctx(), {W, 0.1f * H}, "img/textBG.png");
    m_passBox->setFont(theme::font::kUi, 40);
    m_passBox->setFontColor(theme::kText);
    m_passBox->setPosition(0.5f * W, 0.65f * H);
    m_passBox->setInputMode(tk::InputMode::Numeric);
    m_passBox->setInputFlag(tk::InputFlag::Password);
    m_passBox->setMaxLength(kPasscodeLength);
    m_passBox->setName("passcode");
    // Enter unlocks, as the login button does.
    m_passBox->onReturn = [this](tk::EditBox&) { onButtonTouch(kLogin); };
    frame->addChild(m_passBox, 3);

    // Login on the right, close on the left, each half the width, their
    // bottoms at 0.3 H.
    auto menu = tk::Menu::create();
    frame->addChild(menu, 2);
    float y = 0.3f * H + captionedButtonHeight(ctx()) / 2;
    auto report = [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); };
    addCaptionedButton(ctx(), *menu, *frame, {kLogin, LocalizedString(ctx(), "login"), {0.75f * W, y}, 0.5f * W}, report);
    addCaptionedButton(ctx(), *menu, *frame, {kClose, LocalizedString(ctx(), "close"), {0.25f * W, y}, 0.5f * W, nullptr, ButtonRole::Secondary},
                       report);
    // The passcode is all the screen asks for: typing goes to it at once.
    m_passBox->beginEditing();
}

bool PassLogin::touchBegan(tk::Touch&) {
    if (m_passBox) m_passBox->beginEditing();
    return true;
}

void PassLogin::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case kLogin:
            if (CheckPasscode(store(), m_passBox->getText())) {
                goTo(ScreenId::Home);
            } else {
                // The wrong digits go, so that the next try starts afresh,
                // and the line says why.
                m_wrongLabel->setVisible(true);
                m_passBox->setText("");
                m_passBox->beginEditing();
            }
            break;
        case kClose:  // the back key is the way out; the button only clicks
        default: break;
    }
}

}  // namespace nm
