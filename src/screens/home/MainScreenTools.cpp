// The home screen's way to the kick counter.
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "ui/AppContext.h"
#include "ui/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// The strip's centre below the frame's top (MainScreenBanner.cpp), and the
// room its ornaments take at the right.
constexpr float kStripBelowTop = 258;
constexpr float kStripRightInset = 150;
constexpr float kChipScale = 0.75f;

}  // namespace

void MainScreen::addKickEntry() {
    if (pregnancyWeek(ctx().clock().now(), settings::startDate(store())) < kKickWeek) return;
    auto chip = MyMenuItemSprite::create("img/bt/btKick.png", [this](tk::MenuItem&) {
        playTouchSound();
        goTo(ScreenId::KickCounter);
    });
    if (!chip) return;
    auto caption = tk::Label::createWithTTF(LocalizedString("kickTitle"), theme::font::kUi, 42);
    caption->setColor(theme::kTextOnDark);
    caption->setName("kickEntryCaption");
    // On the "Reminder" strip, right-aligned before its ornaments: the one
    // place of the upper half whose height does not depend on how long the
    // week's guidance is.
    const float stripY = m_frame.size.height - kStripBelowTop;
    const float chipWidth = chip->getContentSize().width * kChipScale;
    const float right = m_frame.size.width - kStripRightInset;
    const float captionWidth = caption->getContentSize().width;
    chip->setName("kickEntry");
    chip->setScale(kChipScale);
    chip->setPosition(right - captionWidth - 12 - chipWidth / 2, stripY);
    m_menu->addChild(chip);
    caption->setAnchorPoint({1, 0.5f});
    caption->setPosition(right, stripY);
    m_container->addChild(caption, 5);
}

}  // namespace nm
