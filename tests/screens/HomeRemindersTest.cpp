// What the reminders and the week's card add to the home screen: the card's
// texts in both languages and its place between the guidance and the
// calendar at both sizes, the next reminder on the "Reminder" strip and its
// bell, the appointment marks of the calendar, and the menu's way to the
// reminders screen.
#include "ScreenTestSupport.h"

#include "LayoutCheck.h"
#include "screens/home/MainScreen.h"
#include "screens/home/WeekCard.h"
#include "screens/reminders/ReminderLayer.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "context/FastCode.h"

namespace nmtest {
namespace {

// Seeds the store, builds the home screen from it and reads the result back through the names and
// tags of its nodes. Changes to the store, the language or the text size are made before openHome,
// which builds a new scene, so a test that changes something opens home again before it looks. The
// layout tests compare boxes in screen coordinates, where y grows upwards, at one or more sizes
// and languages. The last tests tap the bell or send the menu's button and check that the
// reminders screen is then running.
class HomeReminders : public ScreenTest {
protected:
    // An ASSERT leaves just the function it stands in, so a failed open is recorded here while the
    // calling test runs on.
    void openHome(PixelSize size = kPhone) {
        run(nm::MainScreen::createScene, size);
        ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
    }
    // The cast is unchecked, so the name must belong to a Label. A missing node is reported by
    // name and reads as an empty text, which lets the test go on to its other checks.
    std::string textOf(const std::string& name) {
        auto node = drive().findByName(name);
        EXPECT_NE(node, nullptr) << name;
        return node ? std::static_pointer_cast<tk::Label>(node)->getString() : "";
    }
};

TEST_F(HomeReminders, TheCardWritesWeeksAndDaysAsClinicsDoInBothLanguages) {
    struct Case {
        const char* language;
        int daysAgo;
        const char* weeks;
        const char* left;
        const char* picture;
    };
    // Weeks are the days divided by seven and the rest are the days: 171 is 24 x 7 + 3, so "24
    // weeks 3 days", and 280 - 171 leaves 109 to go. The rows 279, 280 and 300 stand just before,
    // on and after day 280, where the wording changes from a count to "today" and then to "past".
    // The rows 8 and 279 hold the singular forms "1 week", "1 day".
    const Case cases[] = {
        {nm::kLanguageEnglish, 171, "24 weeks 3 days", "Second trimester  ·  109 days to go", "img/size/corn.png"},
        {nm::kLanguageVietnamese, 171, "24 tuần 3 ngày", "Tam cá nguyệt thứ hai  ·  Còn 109 ngày", "img/size/corn.png"},
        {nm::kLanguageEnglish, 8, "1 week 1 day", "First trimester  ·  272 days to go", "img/size/seed.png"},
        {nm::kLanguageEnglish, 279, "39 weeks 6 days", "Third trimester  ·  1 day to go", "img/size/watermelon.png"},
        {nm::kLanguageEnglish, 280, "40 weeks 0 days", "Third trimester  ·  Due date: today", "img/size/watermelon.png"},
        {nm::kLanguageEnglish, 300, "42 weeks 6 days", "Third trimester  ·  Past the due date", "img/size/watermelon.png"},
        {nm::kLanguageVietnamese, 300, "42 tuần 6 ngày", "Tam cá nguyệt thứ ba  ·  Đã qua ngày dự sinh", "img/size/watermelon.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.weeks);
        ASSERT_TRUE(nm::settings::setLanguage(*m_store, c.language));
        // The same context serves all the rows, so the texts of the previous row's language are
        // purged before home is built in the next one.
        ctx().texts().purge();
        storePregnancyStartedDaysAgo(c.daysAgo);
        openHome();
        EXPECT_EQ(textOf("weeksAndDays"), c.weeks);
        EXPECT_EQ(textOf("daysToGo"), c.left);
        auto picture = drive().findByName("sizePicture");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->describedImage(), c.picture);
    }
}

class HomeCardLayout : public HomeReminders, public ::testing::WithParamInterface<PixelSize> {};

TEST_P(HomeCardLayout, TheCardStandsBetweenTheGuidanceAndTheMonthTitleOverlappingNeither) {
    // Week 25 has the longest guidance of the Vietnamese file's late weeks.
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, nm::kLanguageVietnamese));
    // 171 days are 24 full weeks and 3 days, which puts the day inside week 25.
    storePregnancyStartedDaysAgo(171);
    openHome(GetParam());
    auto card = drive().findByName("weekCard");
    ASSERT_NE(card, nullptr);
    const tk::Rect cardBox = screenBox(*card);
    for (const char* name : {"stage", "weekText", "weekNote", "foodHeading", "foodText", "monthTitle", "today",
                             "nextReminder", "countdown"}) {
        auto node = drive().findByName(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_FALSE(overlap(cardBox, screenBox(*node))) << describe(*node) << " / " << describe(*card);
    }
    // The overlap checks would also pass with the card below or beside the title. This one fixes
    // the order: the card's lower edge stands above the title's upper edge, with no tolerance.
    EXPECT_GT(cardBox.minY(), screenBox(*drive().findByName("monthTitle")).maxY());
    // Every text of the card inside the card.
    for (const char* name : {"weeksAndDays", "daysToGo", "babySize", "sizePicture"})
        EXPECT_TRUE(inside(screenBox(*drive().findByName(name)), cardBox)) << name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, HomeCardLayout, ::testing::Values(kPhone, kLandscape), sizeName);

TEST_F(HomeReminders, TheStripsTitleAndItsNextReminderStayApartAtEveryTextSize) {
    storePregnancyStartedDaysAgo(60);
    // Two text sizes times two languages give four builds of the home screen on one store, and the
    // trace names the pair that failed.
    for (auto size : {nm::settings::TextSize::Normal, nm::settings::TextSize::Largest}) {
        for (const char* language : {nm::kLanguageEnglish, nm::kLanguageVietnamese}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(static_cast<int>(size)));
            ASSERT_TRUE(nm::settings::setTextSize(*m_store, size));
            ASSERT_TRUE(nm::settings::setLanguage(*m_store, language));
            ctx().texts().purge();
            openHome();
            auto title = drive().findByName("reminder");
            auto line = drive().findByName("nextReminder");
            // Both nodes are dereferenced next, so a missing one has to end the test here.
            ASSERT_TRUE(title && line);
            EXPECT_FALSE(overlap(screenBox(*title), screenBox(*line))) << describe(*title) << " / " << describe(*line);
        }
    }
}

TEST_F(HomeReminders, TheStripShowsTheNextReminderAndItsBellOpensTheRemindersScreen) {
    storePregnancyStartedDaysAgo(28);
    openHome();
    EXPECT_EQ(textOf("nextReminder"), nm::LocalizedString(ctx(), std::string("rmNone")));

    // Now is 15 March 2016, 10:00: the tablet at 08:00 is tomorrow's; an
    // appointment this afternoon comes first.
    ASSERT_TRUE(nm::settings::setTabletReminder(*m_store, {true, 8, 0}));
    // Home is opened again after each write, so what is checked is the strip as it is built, not a
    // live update.
    openHome();
    EXPECT_EQ(textOf("nextReminder"), "Tablet 08:00");
    // From 10:00 the appointment at 14:30 is four and a half hours away and the tablet at 08:00 is
    // twenty-two, so the strip must choose by time and not by kind. The appointment is shown with
    // its date, the tablet with its hour alone.
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 15, 14, 30, "Midwife"}}));
    openHome();
    EXPECT_EQ(textOf("nextReminder"), "Tue, March 15  14:30  Midwife");

    drive().tap(*drive().findByName("reminders"));
    drive().frame();
    EXPECT_NE(screenAs<nm::ReminderLayer>(), nullptr);
}

TEST_F(HomeReminders, AppointmentDaysOfTheShownMonthAndYearCarryTheMark) {
    storePregnancyStartedDaysAgo(28);
    // The second and third appointments each differ from the first in one part that matters: the
    // same month in another year, and the same year in another month. A calendar that compared the
    // month alone would mark the 22nd as well.
    ASSERT_TRUE(nm::settings::setAppointments(
        *m_store, {{2016, 3, 18, 9, 0, "this year"}, {2017, 3, 22, 9, 0, "next year"}, {2016, 4, 2, 9, 0, "April"}}));
    openHome();
    std::vector<int> marked;
    // A mark carries its day of the month as its tag, so the list gathers day numbers. Comparing
    // the whole list also catches a day marked twice.
    for (const auto& n : drive().findByName("page")->getChildren())
        if (n->getName() == "appointmentMark") marked.push_back(n->getTag());
    EXPECT_EQ(marked, std::vector<int>{18});
}

TEST_F(HomeReminders, TheMenuLeadsToTheRemindersScreen) {
    storePregnancyStartedDaysAgo(28);
    openHome();
    // The button's tag is handed straight to the menu's handler, so this test does not depend on
    // the drawer being open or on where its entry lies.
    ctx().fastCode().onButtonTouch(nm::FastCode::kMenuReminders);
    drive().frame();
    EXPECT_NE(screenAs<nm::ReminderLayer>(), nullptr);
}

}  // namespace
}  // namespace nmtest
