#include "screens/home/GameStart.h"

#include <algorithm>
#include <ctime>

#include "model/Settings.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

const char kCheckOn[] = "img/bt/btCheckOn.png";
const char kCheckOff[] = "img/bt/btCheckOff.png";
// How far (in frame heights) the options and the picker may step down for
// the help text on a short frame.
constexpr float kMostDrop = 0.05f;
// The title and the options keep the face's own proportions: stretched
// letters read as a second typeface beside the help text.
constexpr float kStretch = 1.f;
constexpr float kFieldNameRise = 70;  // a number's name above its upper arrow's centre

std::shared_ptr<tk::Label> blackLabel(AppContext& ctx, const char* key, float size, float stretchX) {
    auto label = tk::Label::createWithTTF(ctx, LocalizedString(ctx, key), theme::font::kUi, size);
    label->setColor(theme::kText);
    label->setScaleX(stretchX);
    return label;
}

}  // namespace

bool GameStart::init() {
    if (!initScreen({ScreenId::Setup, nullptr, false, AdScreen::Setup})) return false;
    const tk::Color3B ground = theme::kGround;
    addChild(tk::ColorLayer::create({ground.r, ground.g, ground.b, 255}, m_visibleSize.width, m_visibleSize.height), 0);
    addControlFirst();
    return true;
}

void GameStart::addControlFirst() {
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    auto container = m_frame.makeLayer();
    addChild(container, 1);
    const float W = m_frame.size.width, H = m_frame.size.height;
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    auto menu = tk::Menu::create();
    container->addChild(menu, 4);

    auto title = blackLabel(ctx(), "LbFirst", 70, kStretch);
    tk::Size t = title->getContentSize();
    title->setPosition(W / 2, H - 0.9f * t.height);
    container->addChild(title, 5);

    // The two readings of the date, each with its check button at the
    // right edge.
    struct Option {
        const char* key;
        float y;
        int tag;
        const char* name;
        const char* image;
        std::shared_ptr<tk::MenuItemSprite>* button;
    };
    // Which date to enter, and what the second reading does with it, between
    // the title and the first option. On a short frame the options and the
    // picker step down a little to give it room (the space above the
    // continue button allows kMostDrop), and only then does it shrink.
    // A window wider than the frame (the desktop's) lends it its width, as
    // to the disclaimer: in fewer lines it need not shrink to fit.
    const float helpWidth = std::max(W - 60, 0.85f * m_visibleSize.width / m_frame.scale);
    const bool helpWider = helpWidth > W - 60;
    auto help = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "LbSetupHelp"), theme::font::kUi, 34, helpWidth,
                                         helpWider ? tk::TextAlign::Center : tk::TextAlign::Left);
    help->setColor(theme::kText);
    help->setAnchorPoint({helpWider ? 0.5f : 0.f, 1});
    help->setName("setupHelp");
    const float gap = 20;
    const float helpTop = title->getPositionY() - t.height / 2 - gap;
    const float optionHalf = blackLabel(ctx(), "duedate", 50, kStretch)->getContentSize().height / 2;
    const float wanted = 0.78f * H + optionHalf - (helpTop - help->getContentSize().height - gap);
    const float drop = std::clamp(wanted, 0.f, kMostDrop * H);

    const Option options[] = {
        {"duedate", 0.78f * H - drop, kDueDateOption, "dd", kCheckOn, &m_dueDateButton},
        {"LbStartDate", 0.68f * H - drop, kStartDateOption, "sd", kCheckOff, &m_startDateButton},
    };
    float firstOptionTop = options[0].y, lastOptionFoot = options[1].y;
    for (const auto& o : options) {
        auto label = blackLabel(ctx(), o.key, 50, kStretch);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(30, o.y);
        container->addChild(label, 5);
        if (o.tag == kDueDateOption) firstOptionTop = o.y + label->getContentSize().height / 2;
        else lastOptionFoot = o.y - label->getContentSize().height / 2;
        auto button = MyMenuItemSprite::create(ctx(), o.image, report);
        if (!button) continue;
        button->setTag(o.tag);
        button->setName(o.name);
        button->setPosition(W - button->getContentSize().width, o.y);
        menu->addChild(button);
        *o.button = button;
    }

    const float room = helpTop - firstOptionTop - gap;
    if (float h = help->getContentSize().height; h > room && room > 0) help->setScale(room / h);
    help->setPosition(helpWider ? W / 2 : 30, helpTop);
    container->addChild(help, 5);

    // The picker, from one month before today.
    std::tm date = ctx().clock().localNow();
    date.tm_mon -= 1;
    date.tm_hour = date.tm_min = date.tm_sec = 0;
    date.tm_isdst = -1;
    std::mktime(&date);
    m_stepper.emplace(ctx());
    m_stepper->setCurrentYear(ctx().clock().localNow().tm_year + 1900);
    m_stepper->setDate(date.tm_mday, date.tm_mon + 1, date.tm_year + 1900);
    // Placed by the numbers' height at the normal text size: the arrows
    // keep their distance from the numbers, and a larger text would
    // otherwise push the lower arrows onto the continue button.
    const float numberHeight = m_stepper->numberHeight() / std::max(1.f, ctx().fonts().textScale());
    // Where the band between the options and the continue button is taller
    // than the picker needs (a phone), it stands in the band's middle
    // instead of crowding the option above it.
    const float buttonTop = 0.3f * H + 0.5f * captionedButtonHeight(ctx());
    float pickerY = std::min(0.68f * H - drop - 3.5f * numberHeight, 0.5f * (lastOptionFoot + buttonTop));
    m_stepper->place(*container, *menu, W, pickerY, report);
    // What each number is, over its upper arrow, where the band has room.
    const float fieldY = pickerY + DateStepper::kArrowOffset + kFieldNameRise;
    const char* const fieldKeys[] = {"pickDay", "pickMonth", "pickYear"};
    for (int field = 0; field < 3; ++field) {
        auto name = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), fieldKeys[field]), theme::font::kUi, 34);
        name->setColor(theme::kQuiet);
        name->setName("fieldName");
        if (fieldY + name->getContentSize().height / 2 > lastOptionFoot - 10) break;
        name->setPosition((0.25f + 0.25f * field) * W, fieldY);
        container->addChild(name, 5);
    }

    addCaptionedButton(ctx(), *menu, *container,
                       {kConfirm, LocalizedString(ctx(), "LbBtContinue"), {0.5f * W, 0.3f * H}, W, "confirm"}, report);

    // The guidance that follows is general; say so before it is first shown.
    // A window wider than the frame (the desktop's) gives the lines its
    // width, so that they fit the room under the button in fewer lines.
    const float wrap = 0.85f * std::max(W, m_visibleSize.width / m_frame.scale);
    auto disclaimer = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "LbDisclaimer"), theme::font::kUi, 36, wrap,
                                               tk::TextAlign::Center);
    disclaimer->setColor(theme::kQuiet);
    disclaimer->setName("disclaimer");
    float buttonHalf = 60;
    disclaimer->setPosition(0.5f * W, 0.3f * H - buttonHalf - 30 - disclaimer->getContentSize().height / 2);
    container->addChild(disclaimer, 5);

    m_option = SetupOption::DueDate;
}

void GameStart::onButtonTouch(int tag) {
    playTouchSound();
    switch (tag) {
        case DateStepper::kDayUp:
        case DateStepper::kDayDown:
        case DateStepper::kMonthUp:
        case DateStepper::kMonthDown:
        case DateStepper::kYearUp:
        case DateStepper::kYearDown: m_stepper->press(tag); break;
        case kConfirm: confirm(); break;
        case kStartDateOption: selectOption(SetupOption::StartDate); break;
        case kDueDateOption: selectOption(SetupOption::DueDate); break;
        default: break;
    }
}

void GameStart::selectOption(SetupOption option) {
    m_option = option;
    bool due = option == SetupOption::DueDate;
    for (auto [button, on] : {std::pair{m_dueDateButton, due}, std::pair{m_startDateButton, !due}}) {
        if (!button) continue;
        button->setNormalImage(on ? kCheckOn : kCheckOff);
        button->setSelectedImage(on ? kCheckOn : kCheckOff);
    }
}

void GameStart::confirm() {
    PregnancyInstants instants =
        pregnancyInstantsFor(m_option, m_stepper->day(), m_stepper->month(), m_stepper->year());
    if (!saved(settings::setPregnancyDates(store(), instants.start, instants.due))) return;
    goTo(ScreenId::Home);
}

}  // namespace nm
