// The home screen's reminders: the next one on the "Reminder" strip, with a
// bell that opens the reminders screen, and a small mark on each day of the
// shown month that has an appointment.
#include <algorithm>
#include <cstdio>

#include "model/Pregnancy.h"
#include "model/Reminders.h"
#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/DateText.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBellImage[] = "img/menu/btRemind.png";
constexpr char kMarkImage[] = "img/bt/btAppointment.png";
constexpr float kBellScale = 1.2f;
constexpr float kBellFromRight = 190;  // clear of the strip's own star and heart
constexpr float kLineLeft = 250;       // clear of the strip's title
constexpr float kLineGap = 24;         // between the line and the bell
// The mark's centre, in cell sizes from the cell's centre: its upper left
// corner, where neither the record marker's heart nor today's ring is.
constexpr float kMarkX = -0.32f, kMarkY = 0.26f;

std::string clockText(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

}  // namespace

void MainScreen::addReminderLine(float stripY) {
    const float W = m_frame.size.width;
    float bellX = W - kBellFromRight;
    if (showsKickEntry()) {
        addKickEntry(stripY, bellX);
        bellX -= kStripSlot;
    }
    auto bell = MyMenuItemSprite::create(ctx(), kBellImage, [this](tk::MenuItem&) {
        playTouchSound();
        goTo(ScreenId::Reminders);
    });
    float bellWidth = 46 * kBellScale;
    if (bell) {
        bell->setScale(kBellScale);
        bell->setPosition(bellX, stripY);
        bell->setName("reminders");
        bellWidth = bell->getContentSize().width * kBellScale;
        m_menu->addChild(bell);
    }

    const std::time_t now = ctx().clock().now();
    const TabletReminder tablet = settings::tabletReminder(store());
    m_appointments = settings::appointments(store());
    const std::optional<DueReminder> next = nextReminder(now, m_appointments, tablet);
    std::string text;
    if (!next) {
        text = LocalizedString(ctx(), "rmNone");
    } else if (next->tablet) {
        text = std::string(LocalizedString(ctx(), "rmTabletAt")) + " " + clockText(tablet.hour, tablet.minute);
    } else {
        const Appointment& a = *next->appointment;
        text = shortDateText(ctx(), localNoon(a.day, a.month, a.year), settings::isVietnameseDateOrder(store())) + "  " + clockText(a.hour, a.minute) +
               "  " + (a.title.empty() ? std::string(LocalizedString(ctx(), "rmUntitled")) : a.title);
    }
    auto line = tk::Label::createWithTTF(ctx(), text, theme::font::kUi, 34);
    line->setColor(theme::kTextOnDark);
    line->setAnchorPoint({1, 0.5f});
    const float right = bellX - bellWidth / 2 - kLineGap;
    line->setPosition(right, stripY);
    // Clear of the strip's "Reminder" title, which a larger text size widens.
    float left = kLineLeft;
    if (auto title = m_container->getChildByName("reminder")) left = std::max(left, title->getBoundingBox().maxX() + kLineGap);
    const float room = right - left;
    if (float width = line->getContentSize().width; width > room) line->setScale(room / width);
    line->setName("nextReminder");
    m_container->addChild(line, 5);
}

void MainScreen::markAppointments(tk::Layer& page, int month, int firstCell) {
    if (m_appointments.empty()) return;
    auto cell = tk::Sprite::create(ctx(), "img/bt/btChoseDay.png");
    tk::Size size = cell ? cell->getContentSize() : tk::Size(100, 74);
    size = {size.width * 1.1f, size.height * 1.1f};  // the cells' scale
    for (int d = 1; d <= 31; ++d) {
        if (!hasAppointmentOn(m_appointments, d, month, m_year)) continue;
        int index = d + firstCell;
        if (index < 0 || index >= int(m_grid.size())) continue;
        if (auto mark = tk::Sprite::create(ctx(), kMarkImage)) {
            mark->setPosition(m_grid[index] + tk::Vec2(kMarkX * size.width, kMarkY * size.height));
            mark->setName("appointmentMark");
            mark->setTag(d);
            page.addChild(mark, 6);
        }
    }
}

}  // namespace nm
