// The upper half of the home screen: the countdown, the reminder strip
// with today's line, and the five guidance lines of the current week.
#include <algorithm>
#include <cstdio>

#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/DateText.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr float kTextX = 108;
constexpr float kBulletX = 24;
constexpr float kLineGap = 30;  // between one guidance line's bottom and the next one's top

// The guidance lines' first heights below Y1, top to bottom. The gap after
// the week note keeps room for it when the food lines move up under it.
constexpr int kGuidanceDrop[5] = {96, 192, 288, 480, 576};
const char* const kGuidanceNames[5] = {"stage", "weekText", "weekNote", "foodHeading", "foodText"};

std::string todayLine(AppContext& ctx, const std::tm& today, bool dayBeforeMonth) {
    return LocalizedString(ctx, std::string("today")) + ": " + longDateText(ctx, today, dayBeforeMonth);
}

}  // namespace

void MainScreen::AddTopLbBanner() {
    const float W = m_frame.size.width;
    const int y0 = int(m_frame.size.height - 108);

    m_countdown = tk::Label::createWithTTF(ctx(), countdownText(ctx(), timeLeft(ctx().clock().now(), settings::endDate(store()))),
                                           theme::font::kDisplay, 65);
    m_countdown->setColor(theme::kCountdown);
    m_countdown->setAnchorPoint({0.5f, 0});
    m_countdown->setPosition(W / 2, y0 - 75);
    // Plural units ("10 months  29 days  23 hours left") run longer than the
    // old fixed words; a line that would touch the edges is drawn smaller.
    const float countdownRoom = W - 2 * kBulletX;
    if (float width = m_countdown->getContentSize().width; width > countdownRoom)
        m_countdown->setScale(countdownRoom / width);
    m_countdown->setName("countdown");
    m_container->addChild(m_countdown, 5);

    const float stripY = y0 - 150;
    float stripHeight = 60;
    if (auto strip = tk::Sprite::create(ctx(), "img/bg_Item_title.png")) {
        stripHeight = strip->getContentSize().height;
        strip->setScale(1.5f);
        strip->setPosition(W / 2, stripY);
        m_container->addChild(strip, 1);
    }
    if (auto note = tk::Sprite::create(ctx(), "img/bg_home_note.png")) {
        note->setScale(1.5f);
        note->setAnchorPoint({0.5f, 1});
        note->setPosition(W / 2, stripY - stripHeight / 2);
        m_container->addChild(note, 0);
        m_notePanelBottom = stripY - stripHeight / 2 - note->getContentSize().height * 1.5f;
        m_notePanel = note;
    }

    auto reminder = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "reminder"), theme::font::kUi, 50);
    reminder->setColor(theme::kTextOnDark);
    reminder->setAnchorPoint({0, 0.5f});
    reminder->setPosition(24, stripY);
    reminder->setName("reminder");
    m_container->addChild(reminder, 5);

    addReminderLine(stripY);

    m_y1 = int(stripY - stripHeight - 48);

    auto today = tk::Label::createWithTTF(ctx(), todayLine(ctx(), m_today, settings::isVietnameseDateOrder(store())), theme::font::kUi, 45);
    today->setColor(theme::kAlert);
    today->setAnchorPoint({0, 0.5f});
    today->setPosition(kTextX, m_y1);
    // The longest dates ("Wednesday, September 28") would run past the
    // right edge in this font; such a line is drawn just small enough to fit.
    const float room = W - kTextX - kBulletX;
    if (float width = today->getContentSize().width; width > room) today->setScale(room / width);
    today->setName("today");
    m_container->addChild(today, 5);

    for (int i = 0; i < 5; ++i) {
        const float y = float(m_y1 - kGuidanceDrop[i]);
        auto& label = m_guidance[i];
        label = tk::Label::createWithTTF(ctx(), "", theme::font::kUi, 40, 0.8f * W);
        label->setColor(theme::kGuidance);
        label->setAnchorPoint({0, 1});
        label->setPosition(kTextX, y);
        label->setName(kGuidanceNames[i]);
        m_container->addChild(label, 5);
        if (auto bullet = tk::Sprite::create(ctx(), "img/icon_item_home.png")) {
            bullet->setScale(1.5f);
            bullet->setAnchorPoint({0, 0.5f});
            bullet->setPosition(kBulletX, y);
            m_container->addChild(bullet, 5);
            bullet->setName(std::string("bullet.") + kGuidanceNames[i]);
            m_bullets[i] = bullet;
        }
    }
}

void MainScreen::getDayEvents() {
    const WeekGuidance week = weekGuidance(ctx().clock().now(), settings::startDate(store()));
    enum { kStage, kWeekText, kWeekNote, kFoodHeading, kFoodText };

    // Each line is set, moved to the running y (the stage line stays where it
    // is) and steps the running y down by its rendered height.
    auto place = [this](int index, const std::string& text, bool move) {
        auto& label = m_guidance[index];
        label->setString(text);
        if (move) label->setPositionY(float(m_runningY));
        m_runningY = int(label->getPositionY() - label->getContentSize().height - kLineGap);
        // Its bullet stands beside its first line, wherever the lines above
        // pushed it.
        if (auto& bullet = m_bullets[index]) {
            const float lineHeight = label->getContentSize().height / float(std::max(1, label->lineCount()));
            bullet->setPositionY(label->getPositionY() - lineHeight / 2);
        }
    };
    place(kStage, LocalizedString(ctx(), std::string(week.stage)), false);
    place(kWeekText, LocalizedString(ctx(), week.weekText), true);
    // Past week 41 the note is hidden but still keeps its place.
    place(kWeekNote, LocalizedString(ctx(), week.weekNote), true);
    m_guidance[kWeekNote]->setVisible(week.showWeekNote);
    if (m_bullets[kWeekNote]) m_bullets[kWeekNote]->setVisible(week.showWeekNote);
    if (week.showFood) place(kFoodHeading, LocalizedString(ctx(), kFoodHeadingKey), true);
    place(kFoodText, LocalizedString(ctx(), std::string(week.food)), true);
    // No heading, no bullet of its own.
    if (m_bullets[kFoodHeading]) m_bullets[kFoodHeading]->setVisible(week.showFood);

    // A larger text size can run the lines past the panel's foot: the panel
    // then grows down under them (the week's card follows its foot).
    constexpr float kPanelFoot = 30;
    if (m_notePanel && float(m_runningY) < m_notePanelBottom) {
        const float top = m_notePanel->getPositionY();
        const float height = m_notePanel->getContentSize().height;
        m_notePanelBottom = float(m_runningY) - kPanelFoot;
        if (height > 0) m_notePanel->setScaleY((top - m_notePanelBottom) / height);
    }
}

}  // namespace nm
