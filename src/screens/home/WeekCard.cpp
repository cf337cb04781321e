/*
 * Turns one PregnancyProgress into a finished card and hangs it on the home screen. The three
 * labels are made first, because their measured heights decide the card's height, to which the
 * ground, the picture and the text column are then fitted. addWeekCard reads m_runningY and
 * m_notePanelBottom, so both must be set before it runs; it leaves the card's lower edge in
 * m_weekCardBottom.
 */
#include "screens/home/WeekCard.h"

#include <algorithm>
#include <cstdio>

#include "model/Settings.h"
#include "screens/home/MainScreen.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr float kHeight = 260;  // the card picture's height; more when the texts need it
constexpr float kPictureBox = 220;
constexpr float kTextLeft = 236;
constexpr float kTextRight = 28;
constexpr float kPadding = 24;
constexpr float kLineGap = 10;
// The card's distance from what stands above it and from the calendar below.
constexpr float kGapAbove = 28;

// The localized string is itself the format, so a translation must take its ints in the order a,
// b. The result is cut at 159 bytes.
std::string formatted(AppContext& ctx, const char* key, int a, int b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, LocalizedString(ctx, key), a, b);
    return text;
}

}  // namespace

std::string WeekCard::weeksAndDaysText(AppContext& ctx, int weeks, int days) {
    // Weeks and days choose singular or plural separately: 1 week 3 days takes "wcWeekDays", and 0
    // counts as plural.
    const char* key = weeks == 1 ? (days == 1 ? "wcWeekDay" : "wcWeekDays") : (days == 1 ? "wcWeeksDay" : "wcWeeksDays");
    return formatted(ctx, key, weeks, days);
}

std::string WeekCard::trimesterAndDaysToGoText(AppContext& ctx, int trimester, int daysToGo, int daysPast) {
    static const char* const kTrimesters[] = {"wcTrimester1", "wcTrimester2", "wcTrimester3"};
    // After the due date the card must not go on saying it is today.
    std::string left = daysPast > 0   ? LocalizedString(ctx, "wcDuePassed")
                       : daysToGo == 0 ? LocalizedString(ctx, "wcDueToday")
                       : daysToGo == 1 ? LocalizedString(ctx, "wcDayToGo")
                                       : formatted(ctx, "wcDaysToGo", daysToGo);
    // The clamp keeps the index inside the table: trimester 0 reads as the first, 4 as the third.
    return std::string(LocalizedString(ctx, kTrimesters[std::clamp(trimester, 1, 3) - 1])) + "  ·  " + left;
}

std::shared_ptr<WeekCard> WeekCard::create(AppContext& ctx, const PregnancyProgress& progress) {
    auto card = std::make_shared<WeekCard>();
    if (!card->init()) return nullptr;
    card->build(ctx, progress);
    return card;
}

void WeekCard::build(AppContext& ctx, const PregnancyProgress& progress) {
    setName("weekCard");
    const float textWidth = kWidth - kTextLeft - kTextRight;
    // The first two lines stay one line each (drawn narrower when too long);
    // the size comparison wraps.
    auto line = [&](const std::string& text, float size, tk::Color3B colour, const char* name, bool wraps = false) {
        auto label = wraps ? tk::Label::createWithTTF(ctx, text, theme::font::kUi, size, textWidth)
                           : tk::Label::createWithTTF(ctx, text, theme::font::kUi, size);
        label->setColor(colour);
        // Anchored at the top left, so the y given to a label below is its upper edge.
        label->setAnchorPoint({0, 1});
        label->setName(name);
        return label;
    };
    auto weeks = line(weeksAndDaysText(ctx, progress.weeks, progress.days), 56, theme::kHeading, "weeksAndDays");
    auto left =
        line(trimesterAndDaysToGoText(ctx, progress.trimester, progress.daysToGo, progress.daysPast), 36, theme::kText, "daysToGo");
    auto size =
        line(LocalizedString(ctx, std::string("wcSize_") + progress.size), 34, theme::kGuidance, "babySize", true);
    for (auto* label : {weeks.get(), left.get()}) {
        float w = label->getContentSize().width;
        if (w > textWidth) label->setScaleX(textWidth / w);
    }

    float textHeight = weeks->getContentSize().height + left->getContentSize().height +
                       size->getContentSize().height + 2 * kLineGap;
    // Texts taller than 212 (260 - 2 * 24) make the card grow; 240 gives 288.
    float height = std::max(kHeight, textHeight + 2 * kPadding);
    setContentSize({kWidth, height});

    if (auto ground = tk::Sprite::create(ctx, kImage)) {
        tk::Size s = ground->getContentSize();
        ground->setScaleX(kWidth / s.width);
        ground->setScaleY(height / s.height);
        ground->setPosition(kWidth / 2, height / 2);
        addChild(ground, 0);
    }
    // The picture keeps its own size; one 220 wide spans x 6 to 226, clear of the texts at 236.
    if (auto picture = tk::Sprite::create(ctx, sizePicture(progress.size))) {
        picture->setPosition(kPictureBox / 2 + 6, height / 2);
        picture->setName("sizePicture");
        addChild(picture, 1);
    }
    // Centres the text block: with height 260 and texts of 200 the first line starts at 230 and
    // the last ends at 30.
    float y = height / 2 + textHeight / 2;
    for (auto* label : {weeks.get(), left.get(), size.get()}) {
        label->setPosition(kTextLeft, y);
        y -= label->getContentSize().height + kLineGap;
    }
    addChild(weeks, 2);
    addChild(left, 2);
    addChild(size, 2);
}

void MainScreen::addWeekCard() {
    auto card = WeekCard::create(
        ctx(), pregnancyProgress(ctx().clock().now(), settings::startDate(store()), settings::endDate(store())));
    // Without a card m_weekCardBottom keeps its former value.
    if (!card) return;
    // Under the guidance and under its panel, whichever ends lower.
    const float top = std::min(float(m_runningY), m_notePanelBottom) - kGapAbove;
    card->setPosition((m_frame.size.width - WeekCard::kWidth) / 2, top - card->height());
    m_container->addChild(card, 5);
    m_weekCardBottom = top - card->height();
}

}  // namespace nm
