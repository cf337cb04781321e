// The reminders screen: the tablet reminder's switch and time, appointments
// added, changed and removed through the panel, a day that does not exist
// refused, the way back, and the layout at both sizes and in both languages.
#include "ScreenTestSupport.h"

#include <algorithm>

#include "LayoutCheck.h"
#include "model/Reminders.h"
#include "screens/home/MainScreen.h"
#include "screens/reminders/ReminderLayer.h"
#include "screens/settings/SettingsPanel.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "ui/DateStepper.h"

namespace nmtest {
namespace {

using nm::Appointment;
using nm::ReminderLayer;

// Each test works the screen through taps, keys and typed text, then compares the exact string in
// the store or the appointments the screen lists. Settings a test needs are written to the store
// before open(), so the scene is built with them.
class Reminders : public ScreenTest {
protected:
    // Can be called twice in one test: the second call runs a new scene over the same store, which
    // is how a later visit is checked. The ASSERT leaves only this helper, so the calling test
    // still goes on after a failure here.
    void open(PixelSize size = kPhone) {
        run(ReminderLayer::createScene, size);
        ASSERT_NE(screen(), nullptr);
    }
    ReminderLayer* screen() { return screenAs<ReminderLayer>(); }
    tk::NodePtr panel() { return drive().findByName("panel.appointment"); }
    void tapName(const std::string& name) {
        auto node = drive().findByName(name);
        ASSERT_NE(node, nullptr) << name;
        drive().tap(*node);
    }
    // Searches below the panel only, so a node elsewhere on the screen with the same tag number
    // cannot be tapped by mistake.
    void tapInPanel(int tag) {
        auto node = findTagIn(panel(), tag);
        ASSERT_NE(node, nullptr) << tag;
        drive().tap(*node);
    }
    // A key that is absent reads as an empty string, so comparing with "" also covers a key that
    // was never written.
    std::string stored(const char* key) { return m_store->getString(key, ""); }
};

TEST_F(Reminders, TheTabletSwitchAndItsArrowsAreStoredAtOnce) {
    open();
    tapName("tabletSwitch");
    // The hour and minute were not touched yet, so 08:00 is the time the reminder starts with when
    // nothing is stored.
    EXPECT_EQ(stored(nm::keys::kTabletReminder), "on 08:00");
    tapName("tabletHour.up");
    tapName("tabletMinute.down");  // 00 wraps to 55
    // The hour went from 08 to 09 by its own arrow. The minute wrapping from 00 to 55 takes
    // nothing from it; a borrow would give 08:55.
    EXPECT_EQ(stored(nm::keys::kTabletReminder), "on 09:55");
    tapName("tabletSwitch");
    EXPECT_EQ(stored(nm::keys::kTabletReminder), "off 09:55");
    // The next visit shows what was stored.
    open();
    auto hour = std::static_pointer_cast<tk::Label>(drive().findByName("tabletHour"));
    EXPECT_EQ(hour->getString(), "09");
}

TEST_F(Reminders, AnAppointmentAddedInThePanelIsStoredAndListedThenChangedInPlace) {
    open();
    EXPECT_NE(drive().findByName("noAppointments"), nullptr);
    tapName("add");
    ASSERT_TRUE(screen()->panelOpen());
    // Today is 15 March 2016: two days on, at 10:30.
    tapInPanel(nm::DateStepper::kDayUp);
    tapInPanel(nm::DateStepper::kDayUp);
    tapName("formHour.up");
    // A new appointment starts at 09:00: one hour step gives 10, and six minute steps of five give
    // 30.
    for (int i = 0; i < 6; ++i) tapName("formMinute.up");
    tapName("appointmentTitle");
    // Typed text goes to the box being edited, so the tap on the title has to come first.
    drive().type("Khám thai, lần 2");
    tapInPanel(ReminderLayer::kSave);
    EXPECT_FALSE(screen()->panelOpen());
    // One line for each appointment: padded date, padded time, then the title up to the line
    // break. The title may therefore hold spaces and commas.
    EXPECT_EQ(stored(nm::keys::kAppointments), "2016-03-17 10:30 Khám thai, lần 2\n");
    ASSERT_EQ(screen()->shownAppointments().size(), 1u);
    EXPECT_NE(drive().findByText("Khám thai, lần 2"), nullptr);

    // A tap on the row opens it; saving changes it rather than adding one.
    tapName("row");
    ASSERT_TRUE(screen()->panelOpen());
    auto box = std::static_pointer_cast<tk::EditBox>(drive().findByName("appointmentTitle"));
    EXPECT_EQ(box->getText(), "Khám thai, lần 2");
    tapName("formHour.down");
    tapInPanel(ReminderLayer::kSave);
    EXPECT_EQ(stored(nm::keys::kAppointments), "2016-03-17 09:30 Khám thai, lần 2\n");
}

TEST_F(Reminders, ADayThatDoesNotExistIsRefusedAndNothingIsStored) {
    open();
    tapName("add");
    // 15 March 2016 → 31 February 2016.
    for (int i = 0; i < 16; ++i) tapInPanel(nm::DateStepper::kDayUp);
    // Sixteen steps from the 15th reach 31 March, which exists. Only the month step makes the date
    // impossible, so the stepper must keep the day at 31 instead of pulling it back to 29.
    tapInPanel(nm::DateStepper::kMonthDown);
    tapInPanel(ReminderLayer::kSave);
    ASSERT_EQ(drive().messages().size(), 1u);
    EXPECT_EQ(drive().messages()[0].text, nm::LocalizedString(ctx(), std::string("rmBadDate")));
    // The panel stays open after the refusal, so what was entered can be corrected.
    EXPECT_TRUE(screen()->panelOpen());
    EXPECT_EQ(stored(nm::keys::kAppointments), "");
}

TEST_F(Reminders, RemovingAsksFirstAndOnlyYesRemoves) {
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 0, "Scan"}, {2016, 4, 1, 9, 0, "Midwife"}}));
    open();
    ASSERT_EQ(screen()->shownAppointments().size(), 2u);
    // Two rows carry a node of this name; the lookup finds the earlier appointment's, as the text
    // left in the store at the end shows.
    tapName("remove");
    ASSERT_EQ(drive().messages().size(), 1u);
    EXPECT_EQ(drive().messages()[0].title, nm::LocalizedString(ctx(), std::string("rmRemoveTitle")));
    // With the question showing, the back key answers it and does not leave the screen. The frame
    // after it lets the answer take effect before the store is read.
    drive().back();  // no
    drive().frame();
    EXPECT_EQ(nm::settings::appointments(*m_store).size(), 2u);
    tapName("remove");
    drive().enter();  // yes
    drive().frame();
    EXPECT_EQ(stored(nm::keys::kAppointments), "2016-04-01 09:00 Midwife\n");
    EXPECT_EQ(screen()->shownAppointments().size(), 1u);
}

TEST_F(Reminders, MoreAppointmentsThanFitScrollAndTheLastCanBeRemoved) {
    std::vector<Appointment> many;
    // Days 16 to 31 make 16 appointments, all after today and so all listed. Their remove buttons
    // are numbered from 0, which gives the last one kRemoveBase + 15.
    for (int d = 16; d <= 31; ++d) many.push_back({2016, 3, d, 9, 0, "visit " + std::to_string(d)});
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, many));
    open(kLandscape);
    auto rows = drive().findByName("rows");
    ASSERT_NE(rows, nullptr);
    const tk::Rect view = screenBox(*rows);
    auto last = drive().findAllByTag(ReminderLayer::kRemoveBase + 15);
    ASSERT_EQ(last.size(), 1u);
    // The last button has to start outside the view, or the scrolling below would prove nothing.
    EXPECT_FALSE(overlap(screenBox(*last[0]), view));
    // The wheel turns over the middle of the rows, by far more than their length, so the list
    // stops at its end. The two seconds let the movement settle before positions are read.
    drive().wheel(view.minX() + view.size.width / 2, view.minY() + view.size.height / 2, -100);
    drive().advance(2);
    ASSERT_TRUE(inside(screenBox(*last[0]), view)) << describe(*last[0]);
    drive().tap(*last[0]);
    drive().enter();
    drive().frame();
    ASSERT_EQ(nm::settings::appointments(*m_store).size(), 15u);
    EXPECT_EQ(nm::settings::appointments(*m_store).back().title, "visit 30");
}

TEST_F(Reminders, PastAppointmentsStayStoredButOnlyThoseFromTodayOnAreListed) {
    ASSERT_TRUE(nm::settings::setAppointments(
        *m_store, {{2016, 3, 1, 9, 0, "past"}, {2016, 3, 15, 8, 0, "this morning"}, {2016, 3, 16, 9, 0, "tomorrow"}}));
    open();
    // Today is 15 March: the entry of the 1st drops out, while those of the 15th and 16th stay in
    // order.
    ASSERT_EQ(screen()->shownAppointments().size(), 2u);
    EXPECT_EQ(screen()->shownAppointments()[0].title, "this morning");
}

TEST_F(Reminders, BackClosesThePanelFirstAndThenLeavesForHome) {
    storePregnancyStartedDaysAgo(28);
    open();
    tapName("add");
    drive().back();
    drive().frame();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(screen()->panelOpen());
    drive().back();
    drive().frame();
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST(ReminderTimeFields, HoursWrapAndMinutesStepByFiveToTheNextMark) {
    // One value serves both steppers. As an hour it is taken modulo 24, so 55 stands for 7 and the
    // expected 56 for 8. As a minute, 7 goes up to 10 or down to 5, the nearest marks, while 10,
    // already on a mark, goes down a full step to 5.
    struct Case {
        int value, delta, hour, minute;
    };
    const Case cases[] = {{0, -1, 23, 55}, {23, 1, 0, 25}, {7, 1, 8, 10}, {7, -1, 6, 5}, {55, 1, 56, 0}, {10, -1, 9, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ReminderLayer::steppedHour(c.value % 24, c.delta), c.hour % 24);
        EXPECT_EQ(ReminderLayer::steppedMinute(c.value, c.delta), c.minute);
    }
}

class RemindersLayout
    : public Reminders,
      public ::testing::WithParamInterface<std::tuple<PixelSize, const char*, nm::settings::TextSize>> {};

TEST_P(RemindersLayout, EveryTextAndControlStaysOnScreenWithoutOverlapInBothLanguages) {
    auto [size, language, textSize] = GetParam();
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, language));
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, textSize));
    std::vector<Appointment> many;
    for (int d = 16; d <= 31; ++d) many.push_back({2016, 3, d, 9, 0, "Khám thai định kỳ với bác sĩ sản khoa"});
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, many));
    open(size);
    const tk::Size visible = ctx().director().visibleSize();
    const tk::Rect screenRect{0, 0, visible.width, visible.height};
    std::vector<tk::NodePtr> boxes;
    std::function<void(const tk::NodePtr&)> collect = [&](const tk::NodePtr& n) {
        // A hidden node ends the walk with everything below it, so the closed panel does not count
        // as overlapping the list.
        if (!n->isVisible()) return;
        std::string cls = n->className();
        if ((cls == "Label" && !n->describedText().empty()) || cls == "Button" || cls == "MyMenuItemSprite")
            boxes.push_back(n);
        for (const auto& c : n->getChildren()) collect(c);
    };
    // The rows' view lies on the screen; what scrolls out of it is clipped
    // away and not looked at, what lies in it is drawn cut to it.
    auto rows = drive().findByName("rows");
    ASSERT_NE(rows, nullptr);
    const tk::Rect view = screenBox(*rows);
    EXPECT_TRUE(inside(view, screenRect)) << describe(*rows);
    auto underRows = [&](const tk::Node& n) {
        for (const tk::Node* p = n.getParent(); p; p = p->getParent())
            if (p == rows.get()) return true;
        return false;
    };
    collect(drive().findByName("content"));
    // Drops only row parts that lie wholly outside the view; those cut by its edge stay and are
    // compared with the rest.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [&](const tk::NodePtr& n) { return underRows(*n) && !overlap(screenBox(*n), view); }),
                boxes.end());
    // Guards against a pass on an almost empty list, which would follow if the class names above
    // no longer matched.
    ASSERT_GT(boxes.size(), 10u);
    for (const auto& b : boxes)
        if (!underRows(*b)) EXPECT_TRUE(inside(screenBox(*b), screenRect)) << describe(*b);
    // Texts never overlap one another, nor the controls (a row's texts lie on its own row card).
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto &a = *boxes[i], &b = *boxes[j];
            // True when exactly one of the two is a row card. Two cards give false, but the next
            // line passes over them because neither is a label.
            bool rowAndItsText = (a.getName() == "row") != (b.getName() == "row");
            if (std::string(a.className()) != "Label" && std::string(b.className()) != "Label") continue;
            if (rowAndItsText) continue;
            EXPECT_FALSE(overlap(screenBox(a), screenBox(b))) << describe(a) << " / " << describe(b);
        }
    }
}

// Two sizes, two languages and two text sizes give eight runs.
INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, RemindersLayout,
                         ::testing::Combine(::testing::Values(kPhone, kLandscape),
                                            ::testing::Values(nm::kLanguageEnglish, nm::kLanguageVietnamese),
                                            ::testing::Values(nm::settings::TextSize::Normal,
                                                              nm::settings::TextSize::Largest)));

}  // namespace
}  // namespace nmtest
