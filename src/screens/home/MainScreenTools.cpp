// The home screen's way to the kick counter.
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// The chip sits where the bell would (HomeReminders.cpp), which then moves
// one slot left: both stay clear of the strip's title and its ornaments.
constexpr float kChipScale = 0.75f;

}  // namespace

bool MainScreen::showsKickEntry() {
    return pregnancyWeek(ctx().clock().now(), settings::startDate(store())) >= kKickWeek;
}

void MainScreen::addKickEntry(float stripY, float x) {
    if (!showsKickEntry()) return;
    auto chip = MyMenuItemSprite::create(ctx(), "img/bt/btKick.png", [this](tk::MenuItem&) {
        playTouchSound();
        goTo(ScreenId::KickCounter);
    });
    if (!chip) return;
    chip->setName("kickEntry");
    chip->setScale(kChipScale);
    chip->setPosition(x, stripY);
    m_menu->addChild(chip);
}

}  // namespace nm
