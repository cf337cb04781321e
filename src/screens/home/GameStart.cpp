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

std::shared_ptr<tk::Label> blackLabel(AppContext& ctx, const char* key, float size, float stretchX) {
    auto label = tk::Label::createWithTTF(ctx, LocalizedString(ctx, key), theme::font::kUi, size);
    label->setColor(theme::kText);
    label->setScaleX(stretchX);
    return label;
}

}  // namespace

bool GameStart::init() {
    if (!initScreen({ScreenId::Setup, nullptr, false, AdScreen::Setup})) return false;
    addChild(tk::ColorLayer::create({255, 255, 255, 255}, m_visibleSize.width, m_visibleSize.height), 0);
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
    title->setPosition(1.2f * t.width, H - 0.9f * t.height);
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
    auto help = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "LbSetupHelp"), theme::font::kUi, 34, W - 60);
    help->setColor(theme::kText);
    help->setAnchorPoint({0, 1});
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
    float firstOptionTop = options[0].y;
    for (const auto& o : options) {
        auto label = blackLabel(ctx(), o.key, 50, kStretch);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(30, o.y);
        container->addChild(label, 5);
        if (o.tag == kDueDateOption) firstOptionTop = o.y + label->getContentSize().height / 2;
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
    help->setPosition(30, helpTop);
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
    float pickerY = 0.68f * H - drop - 3.5f * m_stepper->numberHeight();
    m_stepper->place(*container, *menu, W, pickerY, report);

    addCaptionedButton(ctx(), *menu, *container, {kConfirm, LocalizedString(ctx(), "LbBtContinue"), {0.5f * W, 0.3f * H}, W, "confirm"}, report);

    // The guidance that follows is general; say so before it is first shown.
    auto disclaimer = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "LbDisclaimer"), theme::font::kUi, 36, 0.85f * W,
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
