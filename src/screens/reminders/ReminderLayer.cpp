/*
 * Builds the reminders screen after the entering transition and sends its presses, by tag, through
 * onButtonTouch; the date arrows alone go straight to the DateStepper. m_all mirrors the stored
 * appointments and fillRows filters it into m_shown, so row and remove tags count in m_shown while
 * m_editing counts in m_all. A change is made on a copy, written to the settings, and taken over
 * only when saved() accepts it; the appointments are then read back and the rows rebuilt. The
 * stored values must be loaded before the build methods run, because those draw them at once.
 */
#include "screens/reminders/ReminderLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "screens/settings/SettingsPanel.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/DateText.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBarImage[] = "img/banner2.png";
constexpr char kRowImage[] = "img/bannerBT2.png";
constexpr char kArrowImage[] = "img/bt/btArr.png";  // points right
constexpr char kCheckOn[] = "img/bt/btCheckOn.png";
constexpr char kCheckOff[] = "img/bt/btCheckOff.png";

constexpr float kBarDrop = 208;     // the title bar's centre below the top, under the corner buttons
constexpr float kLeft = 60;
constexpr float kHeadingSize = 48;
constexpr float kTimeSize = 60;
constexpr float kArrowOffset = 80;  // arrow centres above and below a time field
constexpr float kArrowScale = 0.7f;
constexpr float kHourX = 700, kMinuteX = 840;  // tablet time fields, frame units
// Ten units more than kRowHeight, which is the gap between two rows.
constexpr float kRowPitch = 120;
constexpr float kRowHeight = 110;
constexpr float kRowWidth = 820;
constexpr float kBottomMargin = 40;
constexpr int kTitleCharacters = 30;  // at most kMaxTitleBytes bytes in any script
// The panel's pieces below its description.
constexpr float kStepperDrop = 170;
constexpr float kBoxDrop = 240;
constexpr float kBoxHeight = 100;

std::shared_ptr<tk::Label> text(AppContext& ctx, const std::string& s, float size, tk::Color3B colour) {
    auto label = tk::Label::createWithTTF(ctx, s, theme::font::kUi, size);
    label->setColor(colour);
    return label;
}

// Pads a time field, so 5 reads "05". The form keeps its time as this text and reads it back with
// leadingInt.
std::string twoDigits(int n) {
    char t[8];
    std::snprintf(t, sizeof t, "%02d", n);
    return t;
}

// atoi reads decimal whatever the leading zero, so "09" gives 9; text without leading digits gives
// 0.
int leadingInt(const tk::Label& label) { return std::atoi(label.getString().c_str()); }

// A time field's two arrows into `menu`, reporting `up` and `down`.
void addArrows(AppContext& ctx, tk::Menu& menu, float x, float y, int up, int down, const std::function<void(tk::MenuItem&)>& report,
               const char* name, float offset = kArrowOffset, float scale = kArrowScale) {
    // The image points right, so a quarter turn of -90 makes it point up and 90 down. y grows
    // upwards, hence the positive offset for the up arrow.
    for (auto [tag, rotation, dy] : {std::tuple{up, -90.f, offset}, std::tuple{down, 90.f, -offset}}) {
        auto item = MyMenuItemSprite::create(ctx, kArrowImage, report);
        // A missing image costs this arrow alone; the other is still tried.
        if (!item) continue;
        item->setTag(tag);
        item->setName(std::string(name) + (tag == up ? ".up" : ".down"));
        item->setRotation(rotation);
        item->setScale(scale);
        item->setPosition(x, y + dy);
        menu.addChild(item);
    }
}

// The appointment's day in the form the date texts take. Its hour and minute are not carried over,
// so callers append the time themselves.
std::tm localDate(const Appointment& a) { return localNoon(a.day, a.month, a.year); }

}  // namespace

// In C++ the remainder of a negative number is negative, so 24 is added before the second
// remainder: 0 - 1 gives -1, then 23. Upwards, 23 + 1 gives 24, then 0.
int ReminderLayer::steppedHour(int hour, int delta) { return ((hour + delta) % 24 + 24) % 24; }

// Just the sign of `delta` counts, not its size. From 7, up gives (1 + 1) * 5 = 10 and down gives
// 1 * 5 = 5; from 10, which is on a mark, down gives (2 - 1) * 5 = 5.
int ReminderLayer::steppedMinute(int minute, int delta) {
    int mark = delta > 0 ? (minute / kMinuteStep + 1) * kMinuteStep
                         : (minute % kMinuteStep ? minute / kMinuteStep : minute / kMinuteStep - 1) * kMinuteStep;
    // Wraps within the hour: 55 up is 60, then 0; 0 down is -5, then 55. The hour field is not
    // carried along.
    return (mark % 60 + 60) % 60;
}

// Prepares just the background and the frame. The controls wait for onEnterTransitionDidFinish.
bool ReminderLayer::init() {
    if (!initScreen({ScreenId::Reminders, "img/bg2.jpg", true, std::nullopt})) return false;
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    return true;
}

// m_built keeps a second call from adding the controls again.
void ReminderLayer::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (!m_built) addControlFirst();
}

// m_panel is null until the controls are built, and stays so if the panel could not be created;
// both count as closed.
bool ReminderLayer::panelOpen() const { return m_panel && m_panel->isOpen(); }

// Order matters: the stored values come first because buildTablet and buildAppointments draw them
// at once, and m_content and m_menu must exist before the builders add to them. The panel, at
// depth 4, lies over the content at 1 and under the slide-out menu at 5.
void ReminderLayer::addControlFirst() {
    m_built = true;
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);
    m_all = settings::appointments(store());
    m_tablet = settings::tabletReminder(store());

    m_content = m_frame.makeLayer();
    m_content->setName("content");
    addChild(m_content, 1);
    m_menu = tk::Menu::create();
    m_content->addChild(m_menu, 3);

    const float barY = m_frame.size.height - kBarDrop;
    buildTitleBar(*m_content, barY);
    buildTablet(barY - 90);
    buildAppointments(barY - 470);
    AddAppointmentLA();
}

// Places the bar, the back button and the title on one centre line; the bar and the button are
// left out if their image cannot be loaded.
void ReminderLayer::buildTitleBar(tk::Node& content, float barY) {
    const float W = m_frame.size.width;
    if (auto bar = tk::Sprite::create(ctx(), kBarImage)) {
        // Stretched sideways to the frame's width; the height stays the image's own.
        bar->setScaleX(W / bar->getContentSize().width);
        bar->setPosition(W / 2, barY);
        content.addChild(bar, 1);
    }
    // The right edge of the back button, or just the margin when there is no button. It decides
    // the title's room below.
    float backRight = 30;
    if (auto back = MyMenuItemSprite::create(ctx(), "img/bt/btBack.png",
                                             [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
        back->setTag(kBack);
        back->setName("back");
        float w = back->getContentSize().width;
        back->setPosition(w / 2 + 30, barY);
        backRight = w + 30;
        m_menu->addChild(back);
    }
    auto title = text(ctx(), LocalizedString(ctx(), "rmTitle"), 65, theme::kTextOnDark);
    title->setName("title");
    title->setPosition(W / 2, barY);
    // The title is centred, so the room taken by the button is kept free on both sides. With a
    // button 100 wide, backRight is 130 and the title gets W - 2 * 146 = W - 292.
    SettingsPanel::fitWidth(*title, 1, W - 2 * (backRight + 16));
    content.addChild(title, 2);
}

void ReminderLayer::buildTablet(float top) {
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    auto heading = text(ctx(), LocalizedString(ctx(), "rmTablet"), kHeadingSize, theme::palette::kPlum);
    heading->setAnchorPoint({0, 0.5f});
    heading->setPosition(kLeft, top - 30);
    heading->setName("tabletHeading");
    m_content->addChild(heading, 2);

    const float y = top - 190;
    // The unchecked image is a starting point; showTablet at the end sets the one that fits the
    // stored state.
    m_tabletSwitch = tk::Button::create(ctx(), kCheckOff);
    if (m_tabletSwitch) {
        m_tabletSwitch->setTag(kTabletSwitch);
        m_tabletSwitch->setName("tabletSwitch");
        m_tabletSwitch->setPosition(kLeft + 40, y);
        // The button reports each phase of a touch, and pressIsTap picks out the one that counts,
        // so that one press switches once.
        m_tabletSwitch->onTouch = [this](tk::Button& b, tk::TouchPhase phase) {
            if (ctx().fastCode().pressIsTap(*this, phase)) onButtonTouch(b.getTag());
        };
        m_content->addChild(m_tabletSwitch, 2);
    }
    auto every = text(ctx(), LocalizedString(ctx(), "rmTabletEvery"), 38, theme::kText);
    every->setAnchorPoint({0, 0.5f});
    every->setPosition(kLeft + 100, y);
    // The text starts at 160 and must end 70 before the centre of the hour field: 700 - 70 - 160 =
    // 470 units.
    SettingsPanel::fitWidth(*every, 1, kHourX - 70 - (kLeft + 100));
    m_content->addChild(every, 2);

    m_tabletHour = text(ctx(), "", kTimeSize, theme::kText);
    m_tabletHour->setPosition(kHourX, y);
    m_tabletHour->setName("tabletHour");
    m_tabletMinute = text(ctx(), "", kTimeSize, theme::kText);
    m_tabletMinute->setPosition(kMinuteX, y);
    m_tabletMinute->setName("tabletMinute");
    auto colon = text(ctx(), ":", kTimeSize, theme::kText);
    colon->setPosition((kHourX + kMinuteX) / 2, y + 4);
    m_content->addChild(m_tabletHour, 2);
    m_content->addChild(m_tabletMinute, 2);
    m_content->addChild(colon, 2);
    addArrows(ctx(), *m_menu, kHourX, y, kHourUp, kHourDown, report, "tabletHour");
    addArrows(ctx(), *m_menu, kMinuteX, y, kMinuteUp, kMinuteDown, report, "tabletMinute");
    // The labels were made empty. This fills them, and needs both of them to exist.
    showTablet();
}

// Draws m_tablet as it stands, after the build and after each press on the tablet's controls. The
// switch may be missing; the labels may not.
void ReminderLayer::showTablet() {
    if (m_tabletSwitch) {
        const char* image = m_tablet.on ? kCheckOn : kCheckOff;
        m_tabletSwitch->loadTextureNormal(image);
        // The pressed image is the same as the normal one, so holding the switch does not show the
        // other state.
        m_tabletSwitch->loadTexturePressed(image);
    }
    m_tabletHour->setString(twoDigits(m_tablet.hour));
    m_tabletMinute->setString(twoDigits(m_tablet.minute));
    // An unset reminder's time is drawn fainter: it will not ring.
    m_tabletHour->setOpacity(m_tablet.on ? 255 : 150);
    m_tabletMinute->setOpacity(m_tablet.on ? 255 : 150);
}

// Adds the fixed part, heading and "+", once; fillRows makes the part that changes.
void ReminderLayer::buildAppointments(float top) {
    const float W = m_frame.size.width;
    auto heading = text(ctx(), LocalizedString(ctx(), "rmAppointments"), kHeadingSize, theme::palette::kPlum);
    heading->setAnchorPoint({0, 0.5f});
    heading->setPosition(kLeft, top);
    heading->setName("appointmentsHeading");
    m_content->addChild(heading, 2);
    if (auto add = MyMenuItemSprite::create(ctx(), "img/bt/btAdds.png",
                                            [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
        add->setTag(kAdd);
        add->setName("add");
        add->setPosition(W - 90, top);
        m_menu->addChild(add);
    }
    // Kept in a member because fillRows runs again after each change, when `top` is no longer at
    // hand.
    m_rowsTop = top - 70;
    fillRows();
}

// Rebuilds m_shown and the whole scroll view from m_all. Call it after m_all changes, or the row
// tags would point into an outdated list.
void ReminderLayer::fillRows() {
    // Removing the view takes the rows and m_rowMenu, its child, off the screen with it.
    if (m_rows) m_rows->removeFromParent();
    const float W = m_frame.size.width;
    // Keeps room for at least one row on a very low frame.
    const float viewHeight = std::max(kRowHeight, m_rowsTop - kBottomMargin);

    // From the start of today: an appointment of this morning still shows.
    std::tm today = ctx().clock().localNow();
    today.tm_hour = today.tm_min = today.tm_sec = 0;
    // Lets mktime work out whether summer time applied at midnight; on the day the clocks change,
    // the current flag could be an hour out.
    today.tm_isdst = -1;
    const std::time_t since = std::mktime(&today);
    m_shown.clear();
    for (const Appointment& a : m_all)
        if (dueInstant(a) >= since) m_shown.push_back(a);

    // The rows scroll under the heading when there are more than fit.
    const int count = int(m_shown.size());
    // Never smaller than the view, so a short list still starts at its top. Eight rows need 8 *
    // 120 = 960.
    const float innerHeight = std::max(viewHeight, float(count) * kRowPitch);
    m_rows = tk::ScrollView::create();
    m_rows->setName("rows");
    m_rows->setContentSize({W, viewHeight});
    m_rows->setInnerContainerSize({W, innerHeight});
    m_rows->setPosition(0, kBottomMargin);
    m_rows->setBounceEnabled(true);
    m_rows->setTouchEnabled(true);
    m_rows->setScrollBarPositionFromCorner({0.5f, 1});
    m_content->addChild(m_rows, 2);
    // The remove buttons have a menu of their own inside the view, so that they scroll with their
    // rows.
    m_rowMenu = tk::Menu::create();
    m_rows->addChild(m_rowMenu, 3);

    if (m_shown.empty()) {
        auto none = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), "rmNoAppointments"), theme::font::kUi, 38, W - 2 * kLeft);
        none->setColor(theme::kQuiet);
        none->setAnchorPoint({0, 1});
        // The anchor is the text's top left corner and innerHeight is the container's top edge, so
        // the text hangs from the top.
        none->setPosition(kLeft, innerHeight);
        none->setName("noAppointments");
        m_rows->addChild(none, 2);
        m_rows->jumpToTop();
        return;
    }
    const bool dayFirst = settings::isVietnameseDateOrder(store());
    // 60 + 410 - 20 = 450, so a row reaches from 40 to 860.
    const float rowX = kLeft + kRowWidth / 2 - 20;
    for (int i = 0; i < count; ++i) {
        const Appointment& a = m_shown[std::size_t(i)];
        // Counted down from the container's top: the first centre lies 55 below it, so that row
        // touches the edge, and the second lies 175 below.
        const float y = innerHeight - kRowHeight / 2 - float(i) * kRowPitch;
        if (auto row = tk::Button::create(ctx(), kRowImage)) {
            tk::Size s = row->getContentSize();
            row->setScaleX(kRowWidth / s.width);
            row->setScaleY(kRowHeight / s.height);
            row->setPosition(rowX, y);
            // The tag carries the index into m_shown, which onButtonTouch takes out again.
            row->setTag(kRowBase + i);
            row->setName("row");
            // Lets the touch go on to the scroll view, so a drag that starts on a row can still
            // scroll.
            row->setSwallowTouches(false);
            row->onTouch = [this](tk::Button& b, tk::TouchPhase phase) { onRowTouch(b, phase); };
            m_rows->addChild(row, 1);
        }
        // 450 - 410 + 30 = 70, thirty units inside the row; textRoom leaves the same margin at the
        // right.
        const float textLeft = rowX - kRowWidth / 2 + 30;
        const float textRoom = kRowWidth - 60;
        auto when = text(ctx(), shortDateText(ctx(), localDate(a), dayFirst) + "   " + twoDigits(a.hour) + ":" + twoDigits(a.minute),
                         38, theme::kText);
        when->setAnchorPoint({0, 0.5f});
        when->setPosition(textLeft, y + 22);
        SettingsPanel::fitWidth(*when, 1, textRoom);
        m_rows->addChild(when, 2);
        auto title = text(ctx(), a.title.empty() ? std::string(LocalizedString(ctx(), "rmUntitled")) : a.title, 34,
                          theme::kDescription);
        title->setAnchorPoint({0, 0.5f});
        title->setPosition(textLeft, y - 24);
        title->setName("rowTitle");
        SettingsPanel::fitWidth(*title, 1, textRoom);
        // A larger text size makes the two meet: they are then stacked in
        // the middle of the row, made smaller only as far as its height needs.
        const float wh = when->getContentSize().height, th = title->getContentSize().height;
        // The centres are 46 apart, so the lines meet once half their summed heights exceeds 46.
        // With both 60 high, k = 102 / 120 = 0.85, and the centres move to 25.5 above and below y,
        // where the lines just touch.
        if (y + 22 - wh / 2 < y - 24 + th / 2) {
            const float k = std::min(1.f, (kRowHeight - 8) / (wh + th));
            // Multiplied, not set, so that a line already narrowed by fitWidth keeps to the row's
            // width.
            when->setScaleX(when->getScaleX() * k);
            when->setScaleY(k);
            title->setScaleX(title->getScaleX() * k);
            title->setScaleY(k);
            when->setPositionY(y + k * th / 2);
            title->setPositionY(y - k * wh / 2);
        }
        m_rows->addChild(title, 2);
        if (auto remove = MyMenuItemSprite::create(ctx(), "img/bt/btRemove.png",
                                                   [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); })) {
            remove->setTag(kRemoveBase + i);
            remove->setName("remove");
            remove->setPosition(W - 70, y);
            m_rowMenu->addChild(remove);
        }
    }
    // The list opens at its soonest appointment, also after a rebuild.
    m_rows->jumpToTop();
}

// Builds the appointment panel once and leaves it closed; openPanel fills it each time. If the
// panel cannot be created, its fields stay null and openPanel does nothing.
void ReminderLayer::AddAppointmentLA() {
    SettingsPanel::Handlers handlers{
        [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); },
        [](tk::Button&, tk::TouchPhase) {},
    };
    m_panel = SettingsPanel::create(ctx(), m_visibleSize, "panel.appointment", "rmAppointment", kClose, std::move(handlers));
    if (!m_panel) return;
    addChild(m_panel, 4);
    const float W = m_visibleSize.width;
    m_panel->addDescription("rmAppointmentN", 45);

    auto menu = tk::Menu::create();
    m_panel->addChild(menu, 3);
    const float y = m_panel->descriptionBottom() - kStepperDrop;
    std::tm now = ctx().clock().localNow();
    // Appointments lie ahead: the picker reaches into next year.
    if (!m_date) m_date.emplace(ctx());
    // tm_year counts from 1900, so in 2024 it is 124 and the year passed is 124 + 1900 + 1 = 2025,
    // held to the stepper's last year.
    m_date->setCurrentYear(std::min(now.tm_year + 1900 + 1, DateStepper::kLastYear));
    // These presses do not pass through onButtonTouch, so the touch sound is played here.
    m_date->place(*m_panel, *menu, 0.66f * W, y, [this](tk::MenuItem& item) {
        playTouchSound();
        m_date->press(item.getTag());
    });
    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    const float hourX = 0.72f * W, minuteX = 0.88f * W;
    m_formHour = text(ctx(), "09", DateStepper::kFontSize, theme::kText);
    m_formHour->setPosition(hourX, y);
    m_formHour->setName("formHour");
    m_formMinute = text(ctx(), "00", DateStepper::kFontSize, theme::kText);
    m_formMinute->setPosition(minuteX, y);
    m_formMinute->setName("formMinute");
    auto colon = text(ctx(), ":", DateStepper::kFontSize, theme::kText);
    colon->setPosition((hourX + minuteX) / 2, y + 4);
    m_panel->addChild(m_formHour, 3);
    m_panel->addChild(m_formMinute, 3);
    m_panel->addChild(colon, 3);
    // Arrows as the date's, so that the five fields read as one picker.
    addArrows(ctx(), *menu, hourX, y, kFormHourUp, kFormHourDown, report, "formHour", DateStepper::kArrowOffset,
              DateStepper::kArrowScale);
    addArrows(ctx(), *menu, minuteX, y, kFormMinuteUp, kFormMinuteDown, report, "formMinute", DateStepper::kArrowOffset,
              DateStepper::kArrowScale);
    // Tells the panel how far its content reaches; the title box is added likewise, before
    // fitToScreen uses the result.
    for (int field = 0; field < 3; ++field) m_panel->extendContentTo(*m_date->label(field));

    m_titleBox = tk::EditBox::create(ctx(), {0.8f * W, kBoxHeight}, "img/textBG.png");
    m_titleBox->setName("appointmentTitle");
    m_titleBox->setFont(theme::font::kUi, 40);
    m_titleBox->setFontColor(theme::kText);
    m_titleBox->setPlaceHolder(LocalizedString(ctx(), "rmTitleHint"));
    m_titleBox->setInputMode(tk::InputMode::Any);
    m_titleBox->setMaxLength(kTitleCharacters);
    m_titleBox->setPosition(W / 2, y - kBoxDrop);
    m_panel->addChild(m_titleBox, 3);
    m_panel->extendContentTo(*m_titleBox);

    m_panel->addFooter(kSave, "save", kClose);
    // Comes after the fields and the footer, so that they are included in the fit.
    m_panel->fitToScreen();
    m_panel->setOpen(false);
}

// Fills the form and shows it. An index outside m_shown, such as -1, gives a new appointment for
// today at the default time of Appointment.
void ReminderLayer::openPanel(int shownIndex) {
    if (!m_panel) return;
    // Reset first, so that a new appointment cannot overwrite the one edited before.
    m_editing = -1;
    Appointment a;
    std::tm now = ctx().clock().localNow();
    a.year = now.tm_year + 1900;
    a.month = now.tm_mon + 1;
    a.day = now.tm_mday;
    if (shownIndex >= 0 && shownIndex < int(m_shown.size())) {
        a = m_shown[std::size_t(shownIndex)];
        // The two lists count differently: if the first two stored appointments are past,
        // m_shown[0] is m_all[2]. The match is by value, and between equal entries it does not
        // matter which is found.
        auto it = std::find(m_all.begin(), m_all.end(), a);
        if (it != m_all.end()) m_editing = int(it - m_all.begin());
    }
    m_date->setDate(a.day, a.month, a.year);
    m_formHour->setString(twoDigits(a.hour));
    m_formMinute->setString(twoDigits(a.minute));
    m_titleBox->setText(a.title);
    m_content->setVisible(false);
    m_panel->setOpen(true);
}

// Reads the form back from its widgets. A bad date or a failed write returns early and leaves the
// panel open with the input in it.
void ReminderLayer::save() {
    Appointment a{m_date->year(), m_date->month(), m_date->day(), leadingInt(*m_formHour), leadingInt(*m_formMinute),
                  cleanTitle(m_titleBox->getText())};
    if (!isValidAppointment(a)) {
        ctx().messages().show(LocalizedString(ctx(), "Message"), LocalizedString(ctx(), "rmBadDate"));
        return;
    }
    // Worked on as a copy, so m_all still matches the store if the write fails.
    std::vector<Appointment> changed = m_all;
    if (m_editing >= 0 && m_editing < int(changed.size())) changed[std::size_t(m_editing)] = a;
    else changed.push_back(a);
    if (!saved(settings::setAppointments(store(), changed))) return;
    // Read back rather than copied from `changed`, so m_all holds the list as the settings return
    // it.
    m_all = settings::appointments(store());
    fillRows();
    // The panel is still open here, so this closes it and does not leave the screen.
    closeLayer();
}

// Asks first; the list is touched in the answer's callback, and only on a yes.
void ReminderLayer::askRemove(int shownIndex) {
    if (shownIndex < 0 || shownIndex >= int(m_shown.size())) return;
    // A copy, because the callback runs later and m_shown may have been rebuilt by then.
    const Appointment a = m_shown[std::size_t(shownIndex)];
    std::string what = shortDateText(ctx(), localDate(a), settings::isVietnameseDateOrder(store())) + "  " +
                       twoDigits(a.hour) + ":" + twoDigits(a.minute) + "\n" + a.title;
    ctx().messages().ask(LocalizedString(ctx(), "rmRemoveTitle"), what, LocalizedString(ctx(), "rmRemove"), LocalizedString(ctx(), "rmKeep"),
                         [this, a](bool remove) {
                             if (!remove) return;
                             std::vector<Appointment> changed = m_all;
                             // Looked up again by value when the answer comes, since an index
                             // might no longer fit. If it is gone nothing happens; of two equal
                             // entries one is removed.
                             auto it = std::find(changed.begin(), changed.end(), a);
                             if (it == changed.end()) return;
                             changed.erase(it);
                             if (!saved(settings::setAppointments(store(), changed))) return;
                             m_all = settings::appointments(store());
                             fillRows();
                         });
}

// A drag that scrolls the list also begins on a row, so the phase must count as a tap before the
// panel opens.
void ReminderLayer::onRowTouch(tk::Button& row, tk::TouchPhase phase) {
    if (ctx().fastCode().pressIsTap(*this, phase)) onButtonTouch(row.getTag());
}

// Cases that return are finished; those that break have changed the copy `tablet` and go on to the
// storing step below.
void ReminderLayer::onButtonTouch(int tag) {
    playTouchSound();
    TabletReminder tablet = m_tablet;
    switch (tag) {
        case kBack: goTo(ScreenId::Home); return;
        case kAdd: openPanel(-1); return;
        case kSave: save(); return;
        case kClose: closeLayer(); return;
        case kTabletSwitch: tablet.on = !tablet.on; break;
        case kHourUp: tablet.hour = steppedHour(tablet.hour, 1); break;
        case kHourDown: tablet.hour = steppedHour(tablet.hour, -1); break;
        case kMinuteUp: tablet.minute = steppedMinute(tablet.minute, 1); break;
        case kMinuteDown: tablet.minute = steppedMinute(tablet.minute, -1); break;
        // The form's steps change the label's text alone: "23" is read as 23, stepped to 0 and
        // written as "00". Nothing is stored until kSave.
        case kFormHourUp: m_formHour->setString(twoDigits(steppedHour(leadingInt(*m_formHour), 1))); return;
        case kFormHourDown: m_formHour->setString(twoDigits(steppedHour(leadingInt(*m_formHour), -1))); return;
        case kFormMinuteUp: m_formMinute->setString(twoDigits(steppedMinute(leadingInt(*m_formMinute), 1))); return;
        case kFormMinuteDown:
            m_formMinute->setString(twoDigits(steppedMinute(leadingInt(*m_formMinute), -1)));
            return;
        default:
            // The higher base is tested first: 203 asks to remove row 3, while 103 opens row 3.
            // Other unknown tags are ignored.
            if (tag >= kRemoveBase) askRemove(tag - kRemoveBase);
            else if (tag >= kRowBase && tag < kRemoveBase) openPanel(tag - kRowBase);
            return;
    }
    // A change of the tablet reminder is stored at once.
    if (saved(settings::setTabletReminder(store(), tablet))) m_tablet = tablet;
    // Runs after a failed write too; m_tablet is then unchanged, so the fields show the old
    // values.
    showTablet();
}

// Does one step at a time: with the panel open it closes that and drops unsaved input, otherwise
// it goes home. Editing is ended before the panel is hidden.
void ReminderLayer::closeLayer() {
    if (panelOpen()) {
        m_titleBox->endEditing();
        m_panel->setOpen(false);
        m_content->setVisible(true);
        return;
    }
    goTo(ScreenId::Home);
}

}  // namespace nm
